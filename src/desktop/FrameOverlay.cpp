/*
 * Draws a small panel of frame-time text in the top-right corner. recordFrame() gathers times and,
 * when a window of half a second is full, writes new text and marks it dirty. draw() turns dirty
 * text into a texture and paints it as one quad. init() needs a current GL context and comes
 * before any drawing; if it fails, draw() returns early.
 */
#include "desktop/FrameOverlay.hpp"

#include "desktop/gfx/GlUtil.hpp"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace tb {
namespace {

// Builds the quad from gl_VertexID without a vertex buffer: ids 0 to 3 give the corners (0,0),
// (1,0), (0,1) and (1,1). uRect holds the lower-left corner and the size in clip space. The v
// coordinate is flipped because the texture's first row is the top of the text.
const char* kVertex = R"(#version 330 core
uniform vec4 uRect;
out vec2 vUv;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = vec2(c.x, 1.0 - c.y);
    gl_Position = vec4(uRect.xy + c * uRect.zw, 0.0, 1.0);
}
)";

// The text texture holds coverage in its alpha; the panel behind it is drawn by the same pass.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uText;
out vec4 outColor;
void main() {
    float a = texture(uText, vUv).a;
    outColor = vec4(mix(vec3(0.05, 0.07, 0.1), vec3(0.75, 1.0, 0.8), a), 0.78 + 0.22 * a);
}
)";

constexpr float kWindowSeconds = 0.5f;
// Pixels of empty panel on each side of the text.
constexpr int kPad = 6;

}  // namespace

// Each step is guarded, so an init() that stopped halfway is cleaned up too. The font must close
// before TTF_Quit().
FrameOverlay::~FrameOverlay() {
    if (font_) TTF_CloseFont(font_);
    if (program_) {
        glDeleteProgram(program_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteTextures(1, &texture_);
    }
    if (ttfStarted_) TTF_Quit();  // counted: other users of SDL_ttf keep it
}

bool FrameOverlay::init(const std::string& fontFile, std::string& error) {
    program_ = gfx::buildProgram(kVertex, kFragment, error);
    if (!program_) return false;
    rectLoc_ = glGetUniformLocation(program_, "uRect");
    texLoc_ = glGetUniformLocation(program_, "uText");
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // No mipmaps are uploaded, and GL's default minifying filter would treat the texture as
    // incomplete. Nearest also keeps the text sharp, as it is drawn pixel for pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (TTF_Init() != 0) {
        error = std::string("no font rendering: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    font_ = TTF_OpenFont(fontFile.c_str(), 16);
    if (!font_) {
        error = "cannot open font " + fontFile + ": " + TTF_GetError();
        return false;
    }
    return true;
}

// With frames of 40 ms, 12 make 0.48 s and the 13th brings 0.52 s, so the text then reads 40.0 ms
// and 25 fps. The worst time restarts with the window, so a single spike shows for one window.
void FrameOverlay::recordFrame(float frameSeconds, float cpuSeconds) {
    windowTime_ += frameSeconds;
    windowCpu_ += cpuSeconds;
    worst_ = std::max(worst_, frameSeconds);
    ++windowFrames_;
    if (windowTime_ < kWindowSeconds) return;
    float avg = windowTime_ / static_cast<float>(windowFrames_);
    float cpu = windowCpu_ / static_cast<float>(windowFrames_);
    text_ = fmt::format("{:.1f} ms  {:.0f} fps  cpu {:.1f} ms  worst {:.1f} ms", avg * 1000.0f,
                        avg > 0 ? 1.0f / avg : 0.0f, cpu * 1000.0f, worst_ * 1000.0f);
    dirty_ = true;
    windowTime_ = windowCpu_ = worst_ = 0;
    windowFrames_ = 0;
}

void FrameOverlay::refreshTexture() {
    // Cleared before anything can fail, so a failed rendering is not retried until new text
    // arrives.
    dirty_ = false;
    if (!font_) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, text_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    // On a little-endian machine this format lies in memory as R, G, B, A, the order
    // glTexImage2D() is told below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return;
    // Padding around the text becomes the panel.
    texW_ = rgba->w + 2 * kPad;
    texH_ = rgba->h + 2 * kPad;
    // Zero alpha in the padding makes the shader paint the plain panel colour there.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(texW_) * texH_ * 4, 0);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are copied singly because the surface's pitch may exceed its width times 4. In a
        // texture 100 wide, the first text row starts at pixel 6 * 100 + 6 = 606.
        const auto* src = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
        std::copy(src, src + rgba->w * 4, &pixels[(static_cast<std::size_t>(y + kPad) * texW_ + kPad) * 4]);
    }
    SDL_FreeSurface(rgba);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texW_, texH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void FrameOverlay::draw(int width, int height) {
    if (!visible_ || !program_ || width <= 0 || height <= 0) return;
    if (dirty_) refreshTexture();
    if (texW_ == 0) return;
    // Clip space is 2 units wide, so a 320-pixel texture in a 1280-pixel window takes 0.5.
    float w = 2.0f * static_cast<float>(texW_) / static_cast<float>(width);
    float h = 2.0f * static_cast<float>(texH_) / static_cast<float>(height);
    // Eight pixels in horizontal clip units; draw() multiplies by width / height below to get
    // eight pixels vertically.
    float margin = 2.0f * 8.0f / static_cast<float>(width);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform4f(rectLoc_, 1.0f - w - margin, 1.0f - h - margin * width / height, w, h);
    glUniform1i(texLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The core profile refuses to draw without a bound vertex array, even one with no attributes.
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

}  // namespace tb
