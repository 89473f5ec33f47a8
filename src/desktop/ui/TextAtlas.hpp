#pragma once
// Glyphs of DejaVu Sans rendered by SDL_ttf at the exact pixel size they are shown at, cached in
// one texture atlas. When the atlas is full it starts over (the glyphs of the next frame are
// rendered again), which only happens when many sizes are in use at once.
#include "platform/core/Math.hpp"
#include "platform/ui/UiMesh.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace tb {

class Text;
struct UiPlacement;

class TextAtlas {
public:
    static constexpr int kSize = 1024;

    TextAtlas() = default;
    ~TextAtlas();  // needs the GL context
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    bool init(const std::string& regularFont, const std::string& boldFont, std::string& error);
    GLuint texture() const { return texture_; }
    // Bumped when the atlas starts over; meshes built before that are stale.
    int generation() const { return generation_; }

    // Lays the text out in its rect and appends one quad per glyph, in the text's local space
    // (reference pixels, y up), coloured `color`. `pixelsPerUnit` is the window pixels per
    // reference pixel, so glyphs are rendered at their on-screen size.
    void buildMesh(const Text& text, const UiPlacement& place, float pixelsPerUnit, const Color& color, UiMesh& out);
    // Width in window pixels of one line (tests and layout).
    float lineWidth(const std::string& utf8, int pixelSize, bool bold);

    struct Glyph {
        bool ready = false;
        int w = 0, h = 0, advance = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    struct Face {
        TTF_Font* font = nullptr;
        int ascent = 0, lineSkip = 0, height = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;
    };

private:
    Face* face(int pixelSize, bool bold);
    const Glyph& glyph(Face& f, uint32_t cp);
    void restart();

    std::string regular_, bold_;
    bool ttfStarted_ = false;
    std::map<std::pair<int, bool>, Face> faces_;
    GLuint texture_ = 0;
    int penX_ = 1, penY_ = 1, shelf_ = 0;
    std::vector<uint8_t> coverage_;  // one glyph's alpha, on its way to the atlas
    int generation_ = 0;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);

}  // namespace tb
