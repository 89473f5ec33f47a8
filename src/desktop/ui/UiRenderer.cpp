/*
 * Draws the UI of a frame with OpenGL in one pass over the canvases. Each object tree is walked
 * parents first, and images, texts and sliders become meshes that emit turns into window-pixel
 * vertices, grouped into batches by texture. Nothing is drawn until flush uploads the lists and
 * issues one call per batch, so the order of emission decides what covers what. A single Drawer,
 * made at the first draw, owns the GL objects, the sprite sheet and the text atlas. An optional
 * prepare before that paints the sheet on another thread; draw and shutdown need the GL context
 * current.
 */
#include "desktop/ui/UiRenderer.hpp"

#include "desktop/gfx/GlUtil.hpp"
#include "desktop/ui/SpritePainter.hpp"
#include "desktop/ui/TextAtlas.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorLooks.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Gui.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/MeshModifier.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/SpriteSheet.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTree.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <unordered_map>

namespace tb {

// Canvases from this sorting order up are views of the device over the game (see AdViews).
constexpr int kDeviceViewOrder = 1000;
namespace {

// Positions arrive in window pixels with y downwards, and GL's clip space has y upwards, hence the
// flip. In a 1280x720 viewport (0, 0) goes to (-1, 1) and (1280, 720) to (1, -1).
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Colour and texture are multiplied, so a shape without a picture needs a white texel to show its
// plain colour.
const char* kFragmentShader = R"(#version 330 core
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// The attribute pointers set up in Drawer::init follow this layout; change the two together.
struct GpuVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// A run of indices drawn with one texture; `first` and `count` are in indices, not bytes.
struct Batch {
    GLuint texture;
    size_t first;
    size_t count;
};

uint8_t channel(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// glm matrices are indexed by column, so m[2] is the translation.
glm::mat3 translate2(Vec2 t) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
glm::mat3 scale2(Vec2 s) {
    glm::mat3 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}
glm::mat3 rotate2(float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c, s, 0);
    m[1] = glm::vec3(-s, c, 0);
    return m;
}

std::filesystem::path contentDir() {
    if (ContentLibrary* lib = ContentLibrary::current()) return lib->dir();
    return Paths::contentDir();
}

// The content's own copy of a font, else the system's (a build that uses the system's DejaVu).
std::string fontFile(const char* name) {
    namespace fs = std::filesystem;
    // With an error code, exists() reports a folder it cannot read as false instead of throwing,
    // and the next place is tried.
    std::error_code ec;
    for (const fs::path& p : {contentDir() / "fonts" / name, Paths::systemFontDir() / name})
        if (fs::exists(p, ec)) return p.string();
    return {};
}

// The sheet and its painted levels of detail, finest first.
struct PaintedSheet {
    SpriteSheet sheet;
    std::vector<SheetImage> levels;
};

// Two smaller levels, made here: asking the driver to make them costs a software renderer a
// shader compile at start-up.
constexpr int kSheetLevels = 3;

// Must stay free of GL calls, because prepare runs it on a worker thread. The sheet is moved only
// after painting has read it.
PaintedSheet paintLevels(SpriteSheet sheet) {
    PaintedSheet out;
    out.levels.push_back(paintSpriteSheet(sheet));
    while (int(out.levels.size()) < kSheetLevels) out.levels.push_back(halveImage(out.levels.back()));
    out.sheet = std::move(sheet);
    return out;
}

// Holds the painting that prepare started. It is valid from then until someone calls get(), which
// hands the result over once.
std::future<PaintedSheet>& preparedSheet() {
    static std::future<PaintedSheet> painting;
    return painting;
}

// Owns the GL objects and the lists of the frame being built. Its destructor frees no GL object of
// its own, so shutdown() has to come first.
class Drawer {
public:
    bool ready() const { return program_ != 0; }

    // Fails only if the shader does not build. A missing sheet or font is logged and the rest of
    // the UI is still drawn.
    bool init() {
        std::string err;
        program_ = gfx::buildProgram(kVertexShader, kFragmentShader, err);
        if (!program_) {
            logf("ui: shader does not build: {}", err);
            return false;
        }
        viewportLoc_ = glGetUniformLocation(program_, "uViewport");
        texLoc_ = glGetUniformLocation(program_, "uTex");

        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records the index buffer and the attribute pointers, so it has to be
        // bound before them.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, x));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, u));
        glEnableVertexAttribArray(2);
        // Normalised: bytes 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, r));
        glBindVertexArray(0);

        PaintedSheet painted;
        if (preparedSheet().valid()) {
            // Waits for the worker if it is still painting.
            painted = preparedSheet().get();
        } else {
            SpriteSheet sheet;
            try {
                sheet = SpriteSheet::current();
            } catch (const std::exception& e) {
                // The empty sheet is painted all the same, so the code below has its levels to
                // upload.
                logf("ui: sprite sheet not loaded: {}", e.what());
            }
            painted = paintLevels(std::move(sheet));
        }
        sheet_ = std::move(painted.sheet);
        {
            const SheetImage& img = painted.levels.front();
            glGenTextures(1, &sheetTexture_);
            glBindTexture(GL_TEXTURE_2D, sheetTexture_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            for (int i = 0; i < kSheetLevels; ++i) {
                const SheetImage& level = painted.levels[size_t(i)];
                glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             level.rgba.data());
            }
            // GL expects levels down to 1x1 by default and treats a texture with fewer as
            // incomplete; this tells it where the chain ends.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kSheetLevels - 1);
            // The nearest level, smoothed within it: the UI is drawn near its painted size, where
            // blending two levels changes a sprite's edge by a level or two of colour and costs a
            // software renderer a second texture read for every pixel of every panel.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // The middle of the first texel, so that linear filtering does not mix in its
            // neighbours at full size. Shapes without a sprite take their colour through it.
            white_ = {0.5f / float(img.width), 0.5f / float(img.height)};
        }

        std::string fontErr;
        const std::string regular = fontFile("DejaVuSans.ttf");
        textReady_ = !regular.empty() && text_.init(regular, fontFile("DejaVuSans-Bold.ttf"), fontErr);
        if (!textReady_) logf("ui: texts are not drawn: {}", regular.empty() ? "DejaVuSans.ttf not found" : fontErr);
        return true;
    }

    // Deletes the GL objects while the context still exists. Clearing the names also makes ready()
    // false.
    void shutdown() {
        for (auto& [id, t] : guiTextures_) glDeleteTextures(1, &t.texture);
        guiTextures_.clear();
        if (sheetTexture_) glDeleteTextures(1, &sheetTexture_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (program_) glDeleteProgram(program_);
        program_ = vao_ = vbo_ = ibo_ = sheetTexture_ = 0;
    }

    void draw(Engine& engine, int width, int height) {
        frame_ = UiFrame::forScreen(width, height);
        stats_ = {};
        // Laying texts out can make the text atlas start over (or grow); then the frame is built
        // again.
        text_.beginFrame();
        // Vertices emitted before the atlas changed hold texture coordinates of the old one, so
        // the whole frame is built afresh. After three tries the last build is drawn as it is.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int generation = text_.generation();
            build(engine);
            if (text_.generation() == generation) break;
        }
        flush(width, height);
        // Counted before eviction, so a texture drawn in this frame has an age of 1 there.
        ++frameCounter_;
        evictGuiTextures();
    }

    UiRenderer::Stats stats() const { return stats_; }

private:
    // Starts from empty lists, so that draw can repeat it without doubling vertices or the node
    // count.
    void build(Engine& engine) {
        vertices_.clear();
        indices_.clear();
        batches_.clear();
        stats_.nodes = 0;
        const UiPlacement root = canvasPlacement(frame_);
        // The immediate-mode pass draws over the game's canvases, and under the canvases that
        // stand for views of the device itself (the ads network's), which cover everything.
        bool guiDrawn = false;
        for (Canvas* c : rootCanvases(engine)) {
            // Relies on the canvases coming in rising sorting order: with orders 0, 10 and 1000
            // the immediate-mode pass falls between the second and the third.
            if (!guiDrawn && c->sortingOrder >= kDeviceViewOrder) {
                buildGui();
                guiDrawn = true;
            }
            // The pointers in here are only good for the walk that follows.
            looks_.clear();
            drawTree(*c->object(), root, 1.0f);
        }
        if (!guiDrawn) buildGui();
    }

    // `place` and `alpha` are copies: what an animator or a pressed button changes here reaches
    // this object's graphics and its children, but not its siblings. Children come after their
    // parent and so lie on top of it.
    void drawTree(SceneObject& obj, UiPlacement place, float alpha) {
        ++stats_.nodes;
        if (const Animator* a = obj.GetComponent<Animator>(); a && a->current()) {
            const AnimPose p = animatorPose(*a);
            if (!p.identity()) {
                // Read from the right: a local point is scaled, then turned, then moved, and only
                // then goes through the object's own placement.
                place.toCanvas = place.toCanvas * translate2({p.offset.x, p.offset.y}) * rotate2(p.eulerDegrees.z) *
                    scale2({p.scale.x, p.scale.y});
                alpha *= p.alpha;
            }
        }
        // A switched-off button still shows, in its disabled look.
        if (Button* b = obj.GetComponent<Button>()) {
            // Noted before any component or child is drawn, because the graphic a button shows can
            // sit on a child.
            if (Graphic* g = b->shownGraphic()) looks_[g] = b;
            // A pressed button sinks a little about its middle, with everything on it.
            if (b->look() == Button::Look::Pressed) {
                const Vec2 middle = (place.localMin() + place.localMax()) * 0.5f;
                // Moves the middle to the origin, scales and moves it back. On a button from 0 to
                // 100 the edges go to 2.5 and 97.5.
                place.toCanvas = place.toCanvas * translate2(middle) * scale2(Vec2(0.95f)) * translate2(-middle);
            }
        }
        // An alpha below about half of 1/255 would round to 0 in the vertex colour anyway.
        // Children are still walked and counted.
        if (alpha > 0.002f) {
            for (const auto& comp : obj.components()) {
                if (!comp->enabled() || comp->destroyPending()) continue;
                if (auto* img = dynamic_cast<Image*>(comp.get())) drawImage(obj, *img, place, alpha);
                else if (auto* txt = dynamic_cast<Text*>(comp.get())) drawText(obj, *txt, place, alpha);
                else if (auto* s = dynamic_cast<Slider*>(comp.get())) drawSlider(obj, *s, place, alpha);
            }
        }
        for (Transform* child : obj.transform().children()) {
            SceneObject* c = child->object();
            if (!c->activeInHierarchy() || c->destroyPending()) continue;
            // A disabled nested canvas hides everything under it. An enabled one is drawn at its
            // place in the tree; its sorting order plays no part here.
            if (const Canvas* nested = c->GetComponent<Canvas>(); nested && !nested->enabled()) continue;
            drawTree(*c, childPlacement(place, *c), alpha);
        }
    }

    // The look a button gives to the graphic it shows, if any.
    const Button* lookFor(const Graphic* g) const {
        auto it = looks_.find(g);
        return it == looks_.end() ? nullptr : it->second;
    }

    // The graphic's colour, times the button's tint for its look, with the inherited alpha on top:
    // alphas of 0.8, 0.5 and 0.5 give 0.2.
    Color tinted(const Graphic& g, float alpha) const {
        Color c = g.color;
        if (const Button* b = lookFor(&g); b && b->transition == Button::Transition::ColorTint) {
            switch (b->look()) {
                case Button::Look::Normal: c = mul(c, b->normalColor); break;
                case Button::Look::Pressed: c = mul(c, b->pressedColor); break;
                case Button::Look::Disabled: c = mul(c, b->disabledColor); break;
            }
        }
        c.a *= alpha;
        return c;
    }

    void drawImage(const SceneObject& obj, const Image& img, const UiPlacement& place, float alpha) {
        std::string spriteName = img.sprite;
        if (const Button* b = lookFor(&img); b && b->transition == Button::Transition::SpriteSwap) {
            // A button without a sprite for its look keeps the image's own.
            if (b->look() == Button::Look::Pressed && !b->pressedSprite.empty()) spriteName = b->pressedSprite;
            if (b->look() == Button::Look::Disabled && !b->disabledSprite.empty()) spriteName = b->disabledSprite;
        }
        const SpriteInfo* sprite = spriteName.empty() ? nullptr : sheet_.find(spriteName);
        // The scratch mesh is shared by all draw methods, so each clears it before building and
        // emits it before returning.
        mesh_.clear();
        buildImageMesh(img, place, sprite, tinted(img, alpha), mesh_);
        applyMeshModifiers(obj, mesh_);
        // Done after the modifiers, so it covers the vertices as they leave them.
        if (!sprite)
            for (UiVertex& v : mesh_.vertices) v.uv = white_;
        emit(mesh_, &place, sheetTexture_);
    }

    void drawText(const SceneObject& obj, const Text& txt, const UiPlacement& place, float alpha) {
        if (!textReady_) return;
        mesh_.clear();
        // This may make the atlas start over, which draw notices by the changed generation.
        text_.buildMesh(txt, place, frame_.scale, tinted(txt, alpha), mesh_);
        applyMeshModifiers(obj, mesh_);
        emit(mesh_, &place, text_.texture());
    }

    // Sliders without their own fill and handle parts get a track, a fill and a knob.
    void drawSlider(const SceneObject& obj, const Slider& s, const UiPlacement& place, float alpha) {
        if (s.fillRect || s.handleRect) return;
        const bool horizontal = s.horizontal();
        // Index of the coordinate the slider runs along, and of the other, so one code path serves
        // both directions.
        const int axis = horizontal ? 0 : 1, cross = 1 - axis;
        const float length = place.size[axis], thick = place.size[cross];
        const Vec2 centre = (place.localMin() + place.localMax()) * 0.5f;
        const float t = s.normalizedValue();
        // For a rect 30 thick the bar is 11.4; for one 10 thick the minimum of 4 applies.
        const float barThick = std::max(4.0f, thick * 0.38f);
        // Draws one piece of the slider. `from` and `to` are distances from the low end of the
        // rect along its axis. The piece gets a placement of its own, centred on it: from 0 to 100
        // it is 100 long with its middle 50 from the low end.
        auto part = [&](float from, float to, float crossSize, const char* sprite, Color color) {
            UiPlacement p;
            Vec2 size, mid = centre;
            size[axis] = std::max(0.0f, to - from);
            size[cross] = crossSize;
            mid[axis] = place.localMin()[axis] + (from + to) * 0.5f;
            p.size = size;
            p.pivot = Vec2(0.5f);
            p.toCanvas = place.toCanvas * translate2(mid);
            Image img;
            img.sprite = sprite;
            const SpriteInfo* info = sheet_.find(sprite);
            mesh_.clear();
            color.a *= alpha;
            buildImageMesh(img, p, info, color, mesh_);
            if (!info)
                for (UiVertex& v : mesh_.vertices) v.uv = white_;
            emit(mesh_, &p, sheetTexture_);
        };
        // Where the knob sits, from the low end. With a length of 200 and a value of 0.25 that is
        // 50 and the fill runs from 0 to 50; reversed it is 150 and the fill runs from 150 to 200.
        const float at = (s.reversed() ? 1.0f - t : t) * length;
        const bool dim = !s.interactable;
        // An image on the slider's own object serves as the track.
        if (!obj.GetComponent<Image>()) part(0, length, barThick, "rounded_small", Color(0.12f, 0.14f, 0.2f, 0.75f));
        const float fillFrom = s.reversed() ? at : 0.0f, fillTo = s.reversed() ? length : at;
        if (fillTo - fillFrom > 0.5f)
            part(fillFrom, fillTo, barThick, "rounded_small",
                 dim ? Color(0.5f, 0.55f, 0.6f, 1) : Color(0.2f, 0.62f, 1.0f, 1));
        // As thick as the rect, except on very thin sliders: at a thickness of 5 the bar is 4 and
        // the knob 7.2. It is centred on the value, so at either end half of it reaches past the
        // rect.
        const float knob = std::max(thick, barThick * 1.8f);
        part(at - knob * 0.5f, at + knob * 0.5f, knob, "knob", dim ? Color(0.8f, 0.8f, 0.8f, 1) : Color::white());
    }

    void buildGui() {
        for (const GuiDrawCommand& cmd : GUI::commands()) {
            GLuint tex = guiTexture(cmd);
            if (!tex) continue;
            const ScreenRect& r = cmd.rect;
            UiMesh m;
            const Color c = cmd.tint;
            // The rect is in window pixels with y downwards, so the first row of the picture, v =
            // 0, goes to r.y at the top.
            m.addQuad({{r.x, r.y + r.height}, c, {0, 1}}, {{r.x + r.width, r.y + r.height}, c, {1, 1}},
                      {{r.x + r.width, r.y}, c, {1, 0}}, {{r.x, r.y}, c, {0, 0}});
            emit(m, nullptr, tex);
        }
    }

    // Our GL copy of a command's picture, or 0 if it has no pixels. It is uploaded again only when
    // the command's version differs from the one held, so repeated builds of a frame cost no
    // second upload.
    GLuint guiTexture(const GuiDrawCommand& cmd) {
        if (!cmd.pixels || cmd.width <= 0 || cmd.height <= 0) return 0;
        auto& slot = guiTextures_[cmd.textureId];
        if (!slot.texture) {
            glGenTextures(1, &slot.texture);
            glBindTexture(GL_TEXTURE_2D, slot.texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            slot.version = 0;
        }
        if (slot.version != cmd.version) {
            glBindTexture(GL_TEXTURE_2D, slot.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cmd.width, cmd.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         cmd.pixels->data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            slot.version = cmd.version;
        }
        slot.lastUsed = frameCounter_;
        return slot.texture;
    }

    // Textures made in code come and go; drop ours a while after they stop being drawn.
    void evictGuiTextures() {
        for (auto it = guiTextures_.begin(); it != guiTextures_.end();) {
            // At 60 frames a second this is about five seconds. A picture drawn again later is
            // simply uploaded anew.
            if (frameCounter_ - it->second.lastUsed > 300) {
                glDeleteTextures(1, &it->second.texture);
                it = guiTextures_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Appends a mesh; `place` maps its local space to the canvas (null: already in window pixels).
    void emit(const UiMesh& m, const UiPlacement* place, GLuint texture) {
        // Returning here also avoids opening a batch with nothing in it.
        if (m.indices.empty()) return;
        const size_t base = vertices_.size();
        for (const UiVertex& v : m.vertices) {
            Vec2 p = v.position;
            if (place) p = frame_.canvasToScreen(place->toCanvasPoint(p));
            vertices_.push_back({p.x, p.y, v.uv.x, v.uv.y, channel(v.color.r), channel(v.color.g), channel(v.color.b),
                                 channel(v.color.a)});
        }
        // Only neighbours are merged, since reordering would change what covers what: textures A,
        // A, B, A make three batches.
        if (batches_.empty() || batches_.back().texture != texture) batches_.push_back({texture, indices_.size(), 0});
        // Mesh indices start at 0; with 8 vertices already in the list, 0, 1, 2 become 8, 9, 10.
        for (uint32_t i : m.indices) indices_.push_back(uint32_t(base) + i);
        batches_.back().count += m.indices.size();
    }

    void flush(int width, int height) {
        stats_.vertices = int(vertices_.size());
        stats_.triangles = int(indices_.size() / 3);
        // With nothing to draw, the GL state is left untouched.
        if (batches_.empty()) return;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that a solid target stays solid: 0.5 over 1 gives 0.5 + 0.5
        // = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_);
        glUniform2f(viewportLoc_, float(width), float(height));
        glUniform1i(texLoc_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The buffers are filled anew each frame, since the lists change in size and content.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                     GL_STREAM_DRAW);
        for (const Batch& b : batches_) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            // The offset is in bytes: a batch that starts at index 6 starts at byte 24.
            glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT, (void*)(b.first * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
        glBindVertexArray(0);
        glUseProgram(0);
        // Depth testing is left on and blending off, whatever they were before. Face culling and
        // the viewport stay as set above.
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, sheetTexture_ = 0;
    GLint viewportLoc_ = -1, texLoc_ = -1;
    SpriteSheet sheet_;
    Vec2 white_{0.0f};
    TextAtlas text_;
    bool textReady_ = false;
    // Set by draw before building, because emit and drawText scale with it.
    UiFrame frame_;
    UiMesh mesh_;
    std::vector<GpuVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    // Which button decides the look of a graphic. Filled during the walk by drawTree and read
    // through lookFor.
    std::unordered_map<const Graphic*, const Button*> looks_;
    struct GuiTexture {
        GLuint texture = 0;
        uint64_t version = 0;
        long long lastUsed = 0;
    };
    std::unordered_map<uint64_t, GuiTexture> guiTextures_;
    long long frameCounter_ = 0;
    UiRenderer::Stats stats_;
};

// Null before the first draw and again after shutdown, which is how the functions below tell
// whether there is anything to use or free.
std::unique_ptr<Drawer>& drawer() {
    static std::unique_ptr<Drawer> d;
    return d;
}

}  // namespace

void UiRenderer::draw(Engine& engine, int viewportWidth, int viewportHeight) {
    auto& d = drawer();
    if (!d) {
        d = std::make_unique<Drawer>();
        // The failed Drawer is kept, so later frames stop at ready() instead of building the
        // shader and logging again each time.
        if (!d->init()) logf("ui: the UI is not drawn");
    }
    if (!d->ready() || viewportWidth <= 0 || viewportHeight <= 0) return;
    d->draw(engine, viewportWidth, viewportHeight);
}

// Takes effect only before the first draw; later calls, and calls while a painting waits to be
// fetched, do nothing.
void UiRenderer::prepare() {
    if (drawer() || preparedSheet().valid()) return;
    SpriteSheet sheet;
    try {
        sheet = SpriteSheet::current();  // read here: the worker touches no shared state
    } catch (const std::exception&) {
        return;  // the first draw reports it
    }
    // The async policy makes the painting start at once on its own thread; a deferred one would
    // run only inside get(), during the first draw. The sheet is moved in, so the worker has it to
    // itself.
    preparedSheet() =
        std::async(std::launch::async, [sheet = std::move(sheet)]() mutable { return paintLevels(std::move(sheet)); });
}

void UiRenderer::shutdown() {
    if (preparedSheet().valid()) preparedSheet().get();  // never drawn: the painting is dropped
    if (auto& d = drawer()) {
        // Before reset(), while the Drawer still knows its GL names. A later draw would build a
        // new one.
        d->shutdown();
        d.reset();
    }
}

// All zero without a Drawer. A draw call that is skipped for an empty viewport leaves the numbers
// of the frame before.
UiRenderer::Stats UiRenderer::lastStats() {
    auto& d = drawer();
    return d ? d->stats() : Stats{};
}

}  // namespace tb
