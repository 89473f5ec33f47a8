/*
 * Composes a notice on the CPU, as a rounded panel with up to three wrapped lines of text, and
 * uploads it as one texture. set only stores the words and marks them dirty; draw calls paint when
 * the words or the window size have changed, then places the finished image for the current place.
 * paint opens the fonts at sizes that follow the window height, measures the rendered lines to
 * find the panel's height, and blends everything into a Canvas. init must come first, since it
 * supplies the font files and readies the image.
 */
#include "desktop/NoticePanel.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb {
namespace {

// The panel is painted whole (background, stripe and text) into the texture.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 outColor;
void main() { outColor = texture(uImage, vUv); }
)";

struct Rgba {
    unsigned char r, g, b, a;
};

constexpr Rgba kBackground{22, 30, 44, 238};
constexpr Rgba kStripe{242, 169, 59, 255};
constexpr SDL_Color kTitle{255, 209, 102, 255};
constexpr SDL_Color kDetail{242, 245, 248, 255};
constexpr SDL_Color kFooter{184, 194, 204, 255};

struct Canvas {
    int w, h;
    std::vector<unsigned char> px;  // RGBA, top row first
    Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0) {}

    // Blends a colour over the pixel with straight, not premultiplied, alpha, which is why the mix
    // is divided by the resulting alpha. A glyph pixel of coverage 0.2 over the background's alpha
    // 238 gives 0.2 + 0.933 * 0.8 = 0.947, stored as 241. Pixels off the canvas are dropped, so
    // text that is too large is cut off rather than written out of bounds.
    void over(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
        unsigned char* d = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const float a = float(c.a) / 255.0f * std::min(coverage, 1.0f);
        const float da = float(d[3]) / 255.0f;
        const float oa = a + da * (1 - a);
        if (oa <= 0) return;
        auto mix = [&](unsigned char s, unsigned char dst) {
            return (unsigned char)std::lround((float(s) * a + float(dst) * da * (1 - a)) / oa);
        };
        d[0] = mix(c.r, d[0]);
        d[1] = mix(c.g, d[1]);
        d[2] = mix(c.b, d[2]);
        d[3] = (unsigned char)std::lround(oa * 255.0f);
    }

    // A rounded panel with a stripe down its left edge, its corners smoothed.
    void panel(float radius, int stripe) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float px0 = float(x) + 0.5f, py0 = float(y) + 0.5f;
                // qx and qy are nonzero only within the radius of a side, so only the corners,
                // where both count, are rounded. With radius 12, pixel (3, 3) has 8.5 in both,
                // lies 0.02 outside the arc and gets coverage 0.48; pixel (0, 0) gets none.
                const float qx = std::max(std::max(radius - px0, px0 - (float(w) - radius)), 0.0f);
                const float qy = std::max(std::max(radius - py0, py0 - (float(h) - radius)), 0.0f);
                const float outside = std::sqrt(qx * qx + qy * qy) - radius;
                const float coverage = std::clamp(0.5f - outside, 0.0f, 1.0f);
                over(x, y, x < stripe ? kStripe : kBackground, coverage);
            }
    }

    void text(SDL_Surface* s, int x, int y) {
        if (!s) return;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        if (!rgba) return;
        for (int row = 0; row < rgba->h; ++row) {
            const auto* src = static_cast<const unsigned char*>(rgba->pixels) + row * rgba->pitch;
            for (int col = 0; col < rgba->w; ++col) {
                const unsigned char* p = src + col * 4;
                over(x + col, y + row, {p[0], p[1], p[2], 255}, float(p[3]) / 255.0f);
            }
        }
        SDL_FreeSurface(rgba);
    }
};

// The caller frees the surface. Null means there is nothing to draw for this line, and paint
// leaves it out. The wrap width is held to at least 1 because a negative one would become huge as
// Uint32.
SDL_Surface* render(TTF_Font* font, const std::string& text, SDL_Color color, int wrap) {
    if (!font || text.empty()) return nullptr;
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, Uint32(std::max(wrap, 1)));
}

}  // namespace

NoticePanel::~NoticePanel() {
    // The fonts have to be closed before TTF_Quit can shut the library down.
    for (TTF_Font* f : {font_, bold_, small_})
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();  // counted: other users of SDL_ttf keep it
}

bool NoticePanel::init(const std::string& fontFile, const std::string& boldFile, std::string& error) {
    if (!image_.init(kFragment, error)) return false;
    if (TTF_Init() != 0) {
        error = std::string("no font rendering: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    // Only the names are kept; paint opens the fonts once it knows the window height, so a missing
    // file does not fail here.
    fontFile_ = fontFile;
    boldFile_ = boldFile;
    return true;
}

void NoticePanel::set(Place place, const std::string& title, const std::string& detail, const std::string& footer) {
    if (place == place_ && title == title_ && detail == detail_ && footer == footer_) return;
    place_ = place;
    title_ = title;
    detail_ = detail;
    footer_ = footer;
    dirty_ = true;
}

void NoticePanel::paint(int width, int height) {
    dirty_ = false;
    // Packs the size into one number, 1280 by 720 becoming 128000720; draw must compare with the
    // same formula.
    paintedFor_ = width * 100000 + height;
    // The old picture goes first, so if no line can be rendered, draw finds width 0 and shows
    // nothing stale.
    image_.upload(0, 0, nullptr);
    // Sizes follow the window's height, as the game's UI does (laid out for 720 rows here).
    const float s = float(height) / 720.0f;
    const bool middle = place_ == Place::Middle;
    const int titlePx = int(std::lround((middle ? 28.0f : 19.0f) * s));
    // The title's size stands for all three fonts, which are reopened together when it changes.
    if (titlePx != fontPixels_) {
        for (TTF_Font** f : {&font_, &bold_, &small_})
            if (*f) TTF_CloseFont(*f), *f = nullptr;
        fontPixels_ = titlePx;
        bold_ = TTF_OpenFont(boldFile_.c_str(), titlePx);
        font_ = TTF_OpenFont(fontFile_.c_str(), int(std::lround((middle ? 18.0f : 15.0f) * s)));
        small_ = TTF_OpenFont(fontFile_.c_str(), int(std::lround((middle ? 15.0f : 13.0f) * s)));
        if (!bold_) bold_ = TTF_OpenFont(fontFile_.c_str(), titlePx);
    }
    const int pad = int(std::lround(14.0f * s));
    const int stripe = int(std::lround(6.0f * s));
    // The bottom panel keeps to the space between the driving HUD's steering buttons and its
    // pedals; the middle one has the window to itself.
    const int left = middle ? 0 : int(std::lround(340.0f * s));
    // At 1280 by 720 the bottom panel gets 1280 - 340 - 340 = 600. At 1024 by 720 only 344 would
    // remain, so the minimum of 380 applies.
    int w = middle ? std::min(int(760.0f * s), width * 9 / 10)
                   : std::clamp(width - left - int(340.0f * s), int(380.0f * s), int(600.0f * s));
    w = std::min(w, width);
    const int inner = w - stripe - 2 * pad;
    SDL_Surface* parts[3] = {render(bold_, title_, kTitle, inner), render(font_, detail_, kDetail, inner),
                             render(small_, footer_, kFooter, inner)};
    const int gap = int(std::lround(6.0f * s));
    int h = 2 * pad;
    int count = 0;
    for (SDL_Surface* p : parts)
        if (p) h += p->h + (count++ ? gap : 0);
    if (count > 0) {
        Canvas canvas(w, h);
        canvas.panel(12.0f * s, stripe);
        int y = pad;
        for (SDL_Surface* p : parts) {
            if (!p) continue;
            canvas.text(p, stripe + pad, y);
            y += p->h + gap;
        }
        image_.upload(w, h, canvas.px.data());
    }
    for (SDL_Surface* p : parts)
        if (p) SDL_FreeSurface(p);
}

void NoticePanel::draw(int width, int height) {
    if (!shown() || !image_.ready() || width <= 0 || height <= 0) return;
    if (dirty_ || paintedFor_ != width * 100000 + height) paint(width, height);
    const int w = image_.width(), h = image_.height();
    if (w == 0) return;
    const float s = float(height) / 720.0f;
    // The bottom panel starts 340 scaled pixels in, but moves left when it would run past the
    // right edge: 380 wide in a 640 by 720 window, it starts at 260.
    if (place_ == Place::Middle) image_.draw((width - w) / 2, (height - h) / 2, width, height);
    else
        image_.draw(std::min(int(std::lround(340.0f * s)), std::max(0, width - w)),
                    height - h - int(std::lround(14.0f * s)), width, height);
}

}  // namespace tb
