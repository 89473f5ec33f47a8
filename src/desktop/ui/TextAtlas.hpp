#pragma once
// The labels' texts as the GPU draws them: each line is shaped and rendered whole by SDL_ttf at the
// exact pixel size it is shown at (TextLayout sets it), and the rendered lines are cached in one
// texture atlas, each with a border of clear texels so that no neighbour bleeds into a label that
// is drawn scaled. When the atlas is full it starts over (the lines of the next frame are rendered
// again); when it fills up again at once it grows, up to the driver's limit.
#include "desktop/ui/TextLayout.hpp"
#include "platform/core/Math.hpp"
#include "platform/ui/UiMesh.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tb {

class Text;
struct UiPlacement;

class TextAtlas {
public:
    static constexpr int kStartSize = 1024;
    static constexpr int kPad = 2;  // clear texels on every side of each line

    TextAtlas() = default;
    ~TextAtlas();  // needs the GL context
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    bool init(const std::string& regularFont, const std::string& boldFont, std::string& error);
    GLuint texture() const { return texture_; }
    int size() const { return size_; }
    // Bumped when the atlas starts over; meshes built before that are stale.
    int generation() const { return generation_; }
    // Called by the renderer once per frame, before the frame's texts.
    void beginFrame() { ++frame_; }

    // Lays the label's shown text out in its rect and appends one quad per line, in the text's
    // local space (reference pixels, y up), coloured `color`. `pixelsPerUnit` is the window
    // pixels per reference pixel, so lines are rendered at their on-screen size.
    void buildMesh(const Text& text, const UiPlacement& place, float pixelsPerUnit, const Color& color, UiMesh& out);

    TextLayout& layout() { return layout_; }

    struct Run {
        int w = 0, h = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

private:
    // The rendered line, placed in the atlas on first use; null when it cannot be.
    const Run* run(const std::string& line, int px, bool bold);
    void drawLine(const std::string& line, int px, bool bold, float x, float top, float inv, const Color& color,
                  UiMesh& out);
    void restart();
    void allocate(int size);

    TextLayout layout_;
    std::unordered_map<std::string, Run> runs_;
    GLuint texture_ = 0;
    int size_ = kStartSize, maxSize_ = kStartSize;
    int penX_ = 0, penY_ = 0, shelf_ = 0;
    std::vector<uint8_t> coverage_;  // one line's alpha, on its way to the atlas
    int generation_ = 0;
    long frame_ = 0, lastRestart_ = -10;
};

}  // namespace tb
