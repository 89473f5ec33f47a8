#include "desktop/ui/TextAtlas.hpp"

#include "platform/core/Log.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace tb {

TextAtlas::~TextAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool TextAtlas::init(const std::string& regularFont, const std::string& boldFont, std::string& error) {
    if (!layout_.init(regularFont, boldFont, error)) return false;
    GLint maxTexture = kStartSize;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    maxSize_ = std::max(kStartSize, std::min(4096, int(maxTexture)));
    glGenTextures(1, &texture_);
    allocate(kStartSize);
    // Coverage only: one channel, read as white with that coverage as alpha. A quarter of the
    // memory of a colour atlas, and the software renderer keeps a copy of its own.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// A cleared texture of `size` texels square: nothing of what was drawn before stays in it.
void TextAtlas::allocate(int size) {
    size_ = size;
    std::vector<uint8_t> clear(size_t(size) * size_t(size), 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void TextAtlas::restart() {
    // Full twice in a row: the screen needs more room than there is.
    const bool grow = frame_ - lastRestart_ <= 1 && size_ < maxSize_;
    allocate(grow ? size_ * 2 : size_);
    runs_.clear();
    penX_ = penY_ = shelf_ = 0;
    ++generation_;
    lastRestart_ = frame_;
}

const TextAtlas::Run* TextAtlas::run(const std::string& line, int px, bool bold) {
    std::string key;
    key.reserve(line.size() + 8);
    key += bold ? 'B' : 'R';
    key += std::to_string(px);
    key += ':';
    key += line;
    if (auto it = runs_.find(key); it != runs_.end()) return &it->second;
    TTF_Font* font = layout_.font(px, bold);
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* argb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!argb) return nullptr;
    const int w = argb->w + 2 * kPad, h = argb->h + 2 * kPad;
    if (w > size_ || h > size_) {
        SDL_FreeSurface(argb);
        return nullptr;
    }
    if (penX_ + w > size_) {
        penX_ = 0;
        penY_ += shelf_;
        shelf_ = 0;
    }
    if (penY_ + h > size_) {
        // Full: start over. Lines already handed out this frame point at stale places, so the
        // caller checks generation() and builds again.
        SDL_FreeSurface(argb);
        restart();
        return run(line, px, bold);
    }
    // The line with its clear border, so the border is written fresh with it.
    coverage_.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            size_t(y) * size_t(argb->pitch));
        uint8_t* dst = coverage_.data() + size_t(y + kPad) * size_t(w) + kPad;
        for (int x = 0; x < argb->w; ++x) dst[x] = uint8_t(row[x] >> 24);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    Run r;
    r.w = argb->w;
    r.h = argb->h;
    const float inv = 1.0f / float(size_);
    r.u0 = float(penX_ + kPad) * inv;
    r.v0 = float(penY_ + kPad) * inv;
    r.u1 = float(penX_ + kPad + r.w) * inv;
    r.v1 = float(penY_ + kPad + r.h) * inv;
    penX_ += w;
    shelf_ = std::max(shelf_, h);
    SDL_FreeSurface(argb);
    return &(runs_[key] = r);
}

void TextAtlas::drawLine(const std::string& line, int px, bool bold, float x, float top, float inv, const Color& color,
                         UiMesh& out) {
    auto quad = [&](const Run& r, float left) {
        const float x0 = left * inv, x1 = (left + float(r.w)) * inv;
        const float y1 = top * inv, y0 = (top - float(r.h)) * inv;
        out.addQuad({{x0, y0}, color, {r.u0, r.v1}}, {{x1, y0}, color, {r.u1, r.v1}}, {{x1, y1}, color, {r.u1, r.v0}},
                    {{x0, y1}, color, {r.u0, r.v0}});
    };
    if (line.find_first_not_of(' ') == std::string::npos) return;
    if (layout_.width(line, px, bold) + 2 * kPad <= size_) {
        if (const Run* r = run(line, px, bold)) quad(*r, x);
        return;
    }
    // Wider than the atlas: word by word, each where the shaped line puts it.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) {
            const float left = x + float(layout_.width(line.substr(0, i), px, bold));
            if (const Run* r = run(line.substr(i, j - i), px, bold)) quad(*r, left);
        }
        i = j;
    }
}

void TextAtlas::buildMesh(const Text& text, const UiPlacement& place, float pixelsPerUnit, const Color& color,
                          UiMesh& out) {
    const std::string& shown = text.shown();
    if (shown.empty() || pixelsPerUnit <= 0) return;
    const int startGeneration = generation_;
    const TextRequest req = TextLayout::requestFor(text, place.size.x, place.size.y, pixelsPerUnit);
    const LaidText laid = layout_.lay(shown, req);
    const Vec2 lo = place.localMin() * pixelsPerUnit, hi = place.localMax() * pixelsPerUnit;
    const int va = verticalAlign(text.alignment), ha = horizontalAlign(text.alignment);
    // Work in window pixels with y up from the rect's bottom-left, then scale to reference pixels.
    float top = va == 0 ? hi.y : va == 1 ? (lo.y + hi.y + laid.blockHeight) * 0.5f : lo.y + laid.blockHeight;
    top = std::round(top);
    const float inv = 1.0f / pixelsPerUnit;
    for (size_t k = 0; k < laid.lines.size(); ++k) {
        const LaidLine& line = laid.lines[k];
        float x = ha == 0 ? lo.x : ha == 1 ? (lo.x + hi.x - float(line.width)) * 0.5f : hi.x - float(line.width);
        drawLine(line.text, laid.px, laid.bold, std::round(x), std::round(top - float(k) * laid.lineHeight), inv, color,
                 out);
    }
    // The atlas started over while this text was laid out: lay it out once more on the fresh one.
    if (generation_ != startGeneration) {
        out.clear();
        if (generation_ == startGeneration + 1) buildMesh(text, place, pixelsPerUnit, color, out);
    }
}

}  // namespace tb
