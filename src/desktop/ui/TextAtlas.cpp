/*
 * Turns text into textured quads, rendering glyphs on demand into one shared texture. After init,
 * face() opens a font once per pixel size and weight, and glyph() returns a cached glyph or
 * renders it and packs it into the atlas. buildMesh decodes the string, breaks it into lines,
 * aligns them and adds the quads. When the atlas is full, restart() forgets every glyph and raises
 * the generation, which buildMesh and its callers compare to find texture coordinates that have
 * gone stale.
 */
#include "desktop/ui/TextAtlas.hpp"

#include "platform/core/Log.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace tb {

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow. E2 82 AC has two, and their
        // six-bit groups build 0x2, 0x82 and then 0x20AC.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + size_t(k) >= s.size()) {
                ok = false;
                break;
            }
            const auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so decoding picks up again at the very next byte: E2
            // 41 gives U+FFFD and then the letter A.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

TextAtlas::~TextAtlas() {
    // Fonts are closed while SDL_ttf is still running, so this loop has to come before TTF_Quit.
    for (auto& [key, f] : faces_)
        if (f.font) TTF_CloseFont(f.font);
    if (texture_) glDeleteTextures(1, &texture_);
    if (ttfStarted_) TTF_Quit();
}

bool TextAtlas::init(const std::string& regularFont, const std::string& boldFont, std::string& error) {
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    regular_ = regularFont;
    bold_ = boldFont;
    // Fail now rather than on the first label.
    TTF_Font* probe = TTF_OpenFont(regular_.c_str(), 16);
    if (!probe) {
        error = "cannot open font " + regular_ + ": " + TTF_GetError();
        return false;
    }
    TTF_CloseFont(probe);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Glyphs are coverage only: one channel, read as white with that coverage as alpha. A quarter
    // of the memory of a colour atlas, and the software renderer keeps a copy of its own.
    std::vector<uint8_t> clear(size_t(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Samples come back as white with the coverage as alpha, so the shader that draws colour
    // sprites can draw text unchanged.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Only level 0 exists. The default minifying filter reads mipmaps and would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void TextAtlas::restart() {
    // Fonts stay open and only the glyph records go, so a Face pointer survives a restart while a
    // Glyph reference does not.
    for (auto& [key, f] : faces_) f.glyphs.clear();
    penX_ = penY_ = 1;
    shelf_ = 0;
    ++generation_;
}

TextAtlas::Face* TextAtlas::face(int pixelSize, bool bold) {
    // The clamp comes before the key is made, so sizes 2 and 4 share one face.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, bold);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.font ? &it->second : nullptr;
    Face f;
    // Bold text falls back to the regular font when no bold path was given.
    f.font = TTF_OpenFont((bold && !bold_.empty() ? bold_ : regular_).c_str(), pixelSize);
    if (!f.font) {
        logf("text: cannot open font at {} px: {}", pixelSize, TTF_GetError());
    } else {
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        f.ascent = TTF_FontAscent(f.font);
        f.lineSkip = TTF_FontLineSkip(f.font);
        f.height = TTF_FontHeight(f.font);
    }
    // A failed open is stored as well, with a null font, so it is logged once and not tried again
    // for each text. Map nodes do not move, so the returned pointer stays good as other faces are
    // added.
    auto& slot = faces_[key] = std::move(f);
    return slot.font ? &slot : nullptr;
}

const TextAtlas::Glyph& TextAtlas::glyph(Face& f, uint32_t cp) {
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end()) return it->second;
    Glyph g;
    uint32_t shown = cp;
    // A character the font lacks is drawn as a question mark but cached under its own code point.
    if (!TTF_GlyphIsProvided32(f.font, shown)) shown = '?';
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics32(f.font, shown, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = advance;
    // Spaces and tabs only move the pen; their w stays 0, which buildMesh takes as nothing to
    // draw.
    if (cp != ' ' && cp != '\t') {
        SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, shown, SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (rgba) {
            // Glyphs fill shelves from left to right. A glyph 20 wide at pen 1010 would need 1031
            // of 1024 pixels, so a new shelf starts below the tallest glyph of this one. The spare
            // pixel between glyphs keeps linear filtering from mixing neighbours.
            if (penX_ + rgba->w + 1 > kSize) {
                penX_ = 1;
                penY_ += shelf_ + 1;
                shelf_ = 0;
            }
            if (penY_ + rgba->h + 1 > kSize) {
                // Full: start over. Glyphs already handed out this frame point at stale places,
                // so the caller checks generation() and rebuilds.
                SDL_FreeSurface(rgba);
                restart();
                // Rendered again from the start, now with the pen at the top-left corner; f is
                // still valid because the faces themselves were kept.
                return glyph(f, cp);
            }
            coverage_.resize(size_t(rgba->w) * size_t(rgba->h));
            for (int y = 0; y < rgba->h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                                    size_t(y) * size_t(rgba->pitch));
                for (int x = 0; x < rgba->w; ++x)
                    coverage_[size_t(y) * size_t(rgba->w) + size_t(x)] = uint8_t(row[x] >> 24);
            }
            glBindTexture(GL_TEXTURE_2D, texture_);
            // Rows are packed at one byte per pixel. With the default alignment of 4, a glyph 7
            // wide would be read as if its rows were 8 bytes long.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, rgba->w, rgba->h, GL_RED, GL_UNSIGNED_BYTE,
                            coverage_.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            g.w = rgba->w;
            g.h = rgba->h;
            g.u0 = float(penX_) / kSize;
            g.v0 = float(penY_) / kSize;
            g.u1 = float(penX_ + rgba->w) / kSize;
            g.v1 = float(penY_ + rgba->h) / kSize;
            penX_ += rgba->w + 1;
            shelf_ = std::max(shelf_, rgba->h);
            SDL_FreeSurface(rgba);
        }
    }
    g.ready = true;
    // The reference points into the face's map and holds until the next restart, which any later
    // glyph() call may cause.
    return f.glyphs[cp] = g;
}

// Adds advances and the kerning between neighbours, in a single line without looking for newlines.
// It goes through glyph(), so measuring can also fill the atlas and restart it.
float TextAtlas::lineWidth(const std::string& utf8, int pixelSize, bool bold) {
    Face* f = face(pixelSize, bold);
    if (!f) return 0;
    float w = 0;
    uint32_t prev = 0;
    for (uint32_t cp : decodeUtf8(utf8)) {
        if (prev) w += float(TTF_GetFontKerningSizeGlyphs32(f->font, prev, cp));
        w += float(glyph(*f, cp).advance);
        prev = cp;
    }
    return w;
}

namespace {

struct Line {
    std::vector<uint32_t> cps;
    float width = 0;
};

}  // namespace

void TextAtlas::buildMesh(const Text& text, const UiPlacement& place, float pixelsPerUnit, const Color& color,
                          UiMesh& out) {
    if (text.text.empty() || pixelsPerUnit <= 0) return;
    // Font size 24 at 1.5 window pixels per unit is rendered at 36 pixels.
    const int px = std::max(1, int(std::lround(float(text.fontSize) * pixelsPerUnit)));
    Face* f = face(px, text.bold);
    if (!f) return;
    const int startGeneration = generation_;

    // The same sum as the drawing loop below uses, so a line's measured width matches where its
    // glyphs end up.
    auto advanceOf = [&](uint32_t prev, uint32_t cp) {
        float a = float(glyph(*f, cp).advance);
        if (prev) a += float(TTF_GetFontKerningSizeGlyphs32(f->font, prev, cp));
        return a;
    };

    // Break into lines: at newlines, and at spaces when a word would run past the rect.
    const float maxWidth = place.size.x * pixelsPerUnit;
    std::vector<Line> lines(1);
    const std::vector<uint32_t> cps = decodeUtf8(text.text);
    size_t i = 0;
    while (i < cps.size()) {
        if (cps[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        // The next word, with the spaces before it.
        size_t j = i;
        while (j < cps.size() && cps[j] == ' ') ++j;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') ++j;
        float w = 0;
        uint32_t prev = lines.back().cps.empty() ? 0 : lines.back().cps.back();
        for (size_t k = i; k < j; ++k) {
            w += advanceOf(prev, cps[k]);
            prev = cps[k];
        }
        Line& cur = lines.back();
        // An empty line takes the word whatever its width, so a word wider than the rect gets a
        // line to itself. With 100 pixels of room, a line at 70 and a word of 35 with its space,
        // 105 is over 100.5 and the word moves down, where it is measured again without the space.
        if (text.wrap && !cur.cps.empty() && cur.width + w > maxWidth + 0.5f) {
            lines.emplace_back();
            while (i < j && cps[i] == ' ') ++i;  // the break eats the spaces
            w = 0;
            prev = 0;
            for (size_t k = i; k < j; ++k) {
                w += advanceOf(prev, cps[k]);
                prev = cps[k];
            }
        }
        Line& line = lines.back();
        line.cps.insert(line.cps.end(), cps.begin() + long(i), cps.begin() + long(j));
        line.width += w;
        i = j;
    }

    const float lineHeight = float(f->lineSkip) * text.lineSpacing;
    const float blockHeight = lineHeight * float(lines.size() - 1) + float(f->height);
    const Vec2 lo = place.localMin() * pixelsPerUnit, hi = place.localMax() * pixelsPerUnit;
    const int va = verticalAlign(text.alignment), ha = horizontalAlign(text.alignment);
    // Work in window pixels with y up from the rect's bottom-left, then scale to reference pixels.
    float top = va == 0 ? hi.y : va == 1 ? (lo.y + hi.y + blockHeight) * 0.5f : lo.y + blockHeight;
    // Starting on a whole pixel helps keep the glyph bitmaps sharp, since they are rendered at
    // their final size; x is rounded for the same reason.
    top = std::round(top);
    const float inv = 1.0f / pixelsPerUnit;
    for (const Line& line : lines) {
        float x = ha == 0 ? lo.x : ha == 1 ? (lo.x + hi.x - line.width) * 0.5f : hi.x - line.width;
        x = std::round(x);
        uint32_t prev = 0;
        for (uint32_t cp : line.cps) {
            if (prev) x += float(TTF_GetFontKerningSizeGlyphs32(f->font, prev, cp));
            const Glyph& g = glyph(*f, cp);
            if (g.w > 0) {
                const float x0 = x * inv, x1 = (x + float(g.w)) * inv;
                const float y1 = top * inv, y0 = (top - float(g.h)) * inv;
                // Bitmap rows run from the top down while y runs up, so v0 belongs to the upper
                // edge.
                out.addQuad({{x0, y0}, color, {g.u0, g.v1}}, {{x1, y0}, color, {g.u1, g.v1}},
                            {{x1, y1}, color, {g.u1, g.v0}}, {{x0, y1}, color, {g.u0, g.v0}});
            }
            x += float(g.advance);
            prev = cp;
        }
        top -= lineHeight;
    }
    // The atlas started over while this text was laid out: lay it out once more on the fresh one.
    if (generation_ != startGeneration) {
        // Quads added before the restart point at places now reused, so the whole mesh is dropped;
        // callers pass one that holds nothing else. If the atlas restarted more than once during
        // this layout, the mesh is left empty.
        out.clear();
        if (generation_ == startGeneration + 1) buildMesh(text, place, pixelsPerUnit, color, out);
    }
}

}  // namespace tb
