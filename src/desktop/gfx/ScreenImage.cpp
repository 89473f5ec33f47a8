/*
 * Draws a CPU-painted RGBA picture as a blended rectangle over the window. `init` builds the
 * program and texture and must succeed first; `upload` then replaces the pixels and size that
 * `draw` turns into a clip-space rectangle.
 */
#include "desktop/gfx/ScreenImage.hpp"

#include "desktop/gfx/GlUtil.hpp"

namespace tb::gfx {

namespace {
// The corners come from gl_VertexID, 0 to 3, so no vertex buffer is needed. `vUv` flips y because
// the first uploaded row is the picture's top.
const char* kVertex = R"(#version 330 core
uniform vec4 uRect;
out vec2 vUv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = vec2(c.x, 1.0 - c.y);
    gl_Position = vec4(uRect.xy + c * uRect.zw, 0.0, 1.0);
}
)";
}  // namespace

ScreenImage::~ScreenImage() {
    // The other objects are created only once the program exists, so zero means there is nothing
    // to delete.
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &texture_);
}

bool ScreenImage::init(const char* fragmentSource, std::string& error) {
    program_ = buildProgram(kVertex, fragmentSource, error);
    if (!program_) return false;
    rectLoc_ = glGetUniformLocation(program_, "uRect");
    imageLoc_ = glGetUniformLocation(program_, "uImage");
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Only level 0 is ever uploaded; the default mipmapped filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void ScreenImage::upload(int width, int height, const unsigned char* rgba) {
    // Stored before the check, so an empty size makes `draw` skip instead of showing the old
    // picture.
    w_ = width;
    h_ = height;
    if (!program_ || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void ScreenImage::draw(int x, int y, int windowWidth, int windowHeight) const {
    if (!program_ || w_ <= 0 || h_ <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
    const float ww = float(windowWidth), wh = float(windowHeight);
    glViewport(0, 0, windowWidth, windowHeight);
    // Depth testing and culling stay off after the call; only blending is disabled again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    // Lower-left corner, then size. A 200x100 picture at 0, 0 in an 800x600 window gives -1,
    // 0.667, 0.5, 0.333, so its top edge lands at 1.
    glUniform4f(rectLoc_, 2.0f * float(x) / ww - 1.0f, 1.0f - 2.0f * float(y + h_) / wh, 2.0f * float(w_) / ww,
                2.0f * float(h_) / wh);
    glUniform1i(imageLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

}  // namespace tb::gfx
