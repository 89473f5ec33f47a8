/*
 * Turns a label's UTF-8 text into measured lines. A request built from the label goes to lay,
 * which replaces characters the font cannot draw, breaks the text at newlines and spaces, and for
 * a best-fit request searches for the largest pixel size that fits. Measuring goes through one
 * font handle per face, whose size is switched on demand, so a handle is good only until the same
 * face is asked for at another size. Replaced texts, widths and layouts are kept in maps that are
 * emptied when full. init must succeed before any text can be measured.
 */
#include "desktop/ui/TextLayout.hpp"

#include "platform/core/Log.hpp"
#include "platform/ui/Text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
// Remembered layouts and widths: a bound well above what the screens use, so a clock or a count
// that shows new texts all the time cannot grow them for ever.
constexpr size_t kMaxRemembered = 4096;
constexpr uint32_t kReplacement = 0xFFFD;

// The colon ends the digits of the size, so texts that begin with a digit keep keys of their own:
// "2x" at 1 px gives "R1:2x", "x" at 12 px gives "R12:x".
std::string key(const std::string& s, int px, bool bold) {
    std::string k;
    k.reserve(s.size() + 8);
    k += char(bold ? 'B' : 'R');
    k += std::to_string(px);
    k += ':';
    k += s;
    return k;
}
}  // namespace

// The lead byte gives the number of bytes that follow and the first bits; each following byte adds
// six more. C3 A9 starts with 3, then (3 << 6) | 0x29 gives U+00E9.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Following bytes to expect, or -1 for a byte that cannot start a character, such as a
        // stray continuation byte.
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) {
            out.push_back(kReplacement);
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
        // Surrogates and values past U+10FFFF are no characters. Only one byte is skipped, so the
        // bytes after a bad lead get their own chance: C3 41 gives U+FFFD and then "A".
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(n) + 1;
    }
    return out;
}

// The reverse of decodeUtf8: U+00E9 becomes C3 A9. It does not check its input, which must hold
// valid code points.
std::string encodeUtf8(const std::vector<uint32_t>& cps) {
    std::string out;
    out.reserve(cps.size());
    for (uint32_t cp : cps) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Fonts have to be closed before TTF_Quit, which ends the library they belong to.
TextLayout::~TextLayout() {
    for (Face& f : faces_)
        if (f.font) TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

// May be called again to change fonts: the old faces are closed and SDL_ttf is not started twice.
// On false, `error` says why.
bool TextLayout::init(const std::string& regularFont, const std::string& boldFont, std::string& error) {
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    regular_ = regularFont;
    bold_ = boldFont.empty() ? regularFont : boldFont;
    for (int b = 0; b < 2; ++b) {
        Face& f = faces_[b];
        if (f.font) TTF_CloseFont(f.font);
        f = {};
        const std::string& file = b ? bold_ : regular_;
        f.font = TTF_OpenFont(file.c_str(), 32);
        if (!f.font && b) {
            logf("text: cannot open {} ({}); bold texts use the regular face", file, TTF_GetError());
            f.font = TTF_OpenFont(regular_.c_str(), 32);
        }
        if (!f.font) {
            error = "cannot open font " + file + ": " + TTF_GetError();
            return false;
        }
        // Must match the size the font was opened at, since font() skips the resize when the two
        // agree.
        f.size = 32;
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        // Left to right, Latin unless the text says otherwise: HarfBuzz picks each run's script.
        TTF_SetFontDirection(f.font, TTF_DIRECTION_LTR);
    }
    // Anything remembered was measured with the previous fonts.
    forget();
    return true;
}

void TextLayout::forget() {
    widths_.clear();
    layouts_.clear();
    visible_.clear();
}

// Both sizes of a face share one handle, so a second call with another `px` also changes the font
// returned by the first.
TTF_Font* TextLayout::font(int px, bool bold) {
    Face& f = faces_[bold ? 1 : 0];
    if (!f.font) return nullptr;
    px = std::clamp(px, 1, 400);
    if (f.size != px) {
        if (TTF_SetFontSize(f.font, px) != 0) return nullptr;
        f.size = px;
    }
    return f.font;
}

TextRequest TextLayout::requestFor(const Text& text, float boxWidth, float boxHeight, float pixelsPerUnit) {
    TextRequest r;
    r.px = std::max(1, int(std::lround(float(text.fontSize) * pixelsPerUnit)));
    if (text.bestFit) r.minPx = std::clamp(int(std::lround(float(text.minFontSize) * pixelsPerUnit)), 1, r.px);
    r.bold = text.bold;
    r.wrap = text.wrap;
    r.lineSpacing = text.lineSpacing;
    r.boxWidth = boxWidth * pixelsPerUnit;
    r.boxHeight = boxHeight * pixelsPerUnit;
    return r;
}

std::string TextLayout::visible(const std::string& utf8, bool bold) {
    const std::string k = std::string(bold ? "B" : "R") + utf8;
    if (auto it = visible_.find(k); it != visible_.end()) return it->second;
    TTF_Font* f = faces_[bold ? 1 : 0].font;
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    bool changed = false;
    for (uint32_t& cp : cps) {
        if (cp == '\n' || cp == ' ') continue;
        // U+FFFD may stand for malformed bytes here, so the text has to be encoded anew even if
        // the font has the glyph.
        if (cp == kReplacement) changed = true;
        if (!f || TTF_GlyphIsProvided32(f, cp)) continue;
        // The set is shared by both faces and survives forget(), so a character is logged once in
        // the life of this object.
        if (reportedMissing_.insert(cp).second)
            logf("text: the font has no glyph for U+{:04X} (in \"{}\"); it shows as U+FFFD", cp, utf8);
        cp = kReplacement;
        changed = true;
    }
    std::string out = changed ? encodeUtf8(cps) : utf8;
    if (visible_.size() >= kMaxRemembered) visible_.clear();
    visible_[k] = out;
    return out;
}

int TextLayout::width(const std::string& utf8, int px, bool bold) {
    if (utf8.empty()) return 0;
    const std::string k = key(utf8, px, bold);
    if (auto it = widths_.find(k); it != widths_.end()) return it->second;
    int w = 0, h = 0;
    TTF_Font* f = font(px, bold);
    // A failed measurement counts as 0 and is remembered like any other width.
    if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) w = 0;
    if (widths_.size() >= kMaxRemembered) widths_.clear();
    widths_[k] = w;
    return w;
}

void TextLayout::inkExtent(const std::string& utf8, int px, bool bold, int& above, int& below) {
    above = below = 0;
    TTF_Font* f = font(px, bold);
    if (!f) return;
    bool any = false;
    for (uint32_t cp : decodeUtf8(utf8)) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (cp == ' ' || TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0 || maxy <= miny) continue;
        // The first inked glyph sets both values outright instead of competing with 0, because
        // either may be negative: a lone underscore lies wholly below the baseline, a quotation
        // mark wholly above it.
        above = any ? std::max(above, maxy) : maxy;
        below = any ? std::max(below, -miny) : -miny;
        any = true;
    }
}

// Sets the text at exactly `px`. Without a font it returns no lines and `fits` still true, so lay
// does not go on to search smaller sizes.
LaidText TextLayout::layAt(const std::string& text, const TextRequest& req, int px) {
    LaidText out;
    out.px = px;
    out.bold = req.bold;
    TTF_Font* f = font(px, req.bold);
    if (!f) return out;
    out.ascent = TTF_FontAscent(f);
    out.height = TTF_FontHeight(f);
    out.lineSkip = TTF_FontLineSkip(f);
    out.lineHeight = float(out.lineSkip) * req.lineSpacing;
    const float maxWidth = req.boxWidth;
    // Paragraphs at newlines; within one, words at spaces. A break eats the spaces before it.
    size_t at = 0;
    // Runs once per paragraph and adds at least one line each time, even for an empty text, so the
    // line count less one below cannot wrap around. "a\n" gives "a" and an empty line.
    while (true) {
        size_t end = text.find('\n', at);
        const std::string para = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            size_t j = i;
            while (j < para.size() && para[j] == ' ') ++j;
            while (j < para.size() && para[j] != ' ') ++j;
            // A piece is a word with the spaces before it: "Play  now" splits into "Play" and "
            // now".
            const std::string piece = para.substr(i, j - i);
            std::string candidate = line + piece;
            // A word that starts a line is never broken. If it is too wide alone it stays whole,
            // and `widest` then makes the layout not fit. The half pixel absorbs rounding of the
            // box.
            if (req.wrap && !line.empty() && float(width(candidate, px, req.bold)) > maxWidth + 0.5f) {
                out.lines.push_back({line, width(line, px, req.bold)});
                size_t k = 0;
                while (k < piece.size() && piece[k] == ' ') ++k;
                candidate = piece.substr(k);
            }
            line = std::move(candidate);
            i = j;
        }
        out.lines.push_back({line, width(line, px, req.bold)});
        if (end == std::string::npos) break;
        at = end + 1;
    }
    for (const LaidLine& l : out.lines) out.widest = std::max(out.widest, l.width);
    out.blockHeight = out.lineHeight * float(out.lines.size() - 1) + float(out.height);
    out.fits = float(out.widest) <= req.boxWidth + 0.5f && out.blockHeight <= req.boxHeight + 0.5f;
    return out;
}

// The reference points into the map and holds until the map is emptied, by forget() or by a later
// call that finds it full. Copy the result to keep it across another call.
const LaidText& TextLayout::lay(const std::string& utf8, const TextRequest& req) {
    std::string k = key(utf8, req.px, req.bold);
    // Everything that affects the result must be in the key. Box sizes count to a tenth of a
    // pixel, so boxes closer than that can share a layout.
    k += fmt::format("|{}|{}|{}|{:.1f}|{:.1f}", req.minPx, req.wrap ? 1 : 0, req.lineSpacing, req.boxWidth,
                     req.boxHeight);
    if (auto it = layouts_.find(k); it != layouts_.end()) return it->second;
    const std::string text = visible(utf8, req.bold);
    LaidText best = layAt(text, req, req.px);
    if (!best.fits && req.minPx > 0 && req.minPx < req.px) {
        // The largest size that fits, if any does; else the smallest.
        int lo = req.minPx, hi = req.px - 1;
        // If even the smallest size is too big, this layout is returned with `fits` false.
        LaidText found = layAt(text, req, lo);
        if (found.fits) {
            while (lo < hi) {
                // `found` is the layout at `lo`, which fits. Rounding up makes `lo = mid` advance;
                // rounding down would loop for ever at 10 and 11. From 10 to 19 with 14 the
                // largest that fits, it tries 15, 12, 13 and 14.
                const int mid = (lo + hi + 1) / 2;
                LaidText m = layAt(text, req, mid);
                if (m.fits) {
                    lo = mid;
                    found = std::move(m);
                } else {
                    hi = mid - 1;
                }
            }
        }
        best = std::move(found);
    }
    if (layouts_.size() >= kMaxRemembered) layouts_.clear();
    return layouts_[k] = std::move(best);
}

}  // namespace tb
