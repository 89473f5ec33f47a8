#pragma once
// How a label's text is set: shaped by SDL_ttf (HarfBuzz: kerning, ligatures, combining marks),
// broken into lines at spaces where it would run past its rect, and, for a best-fit label, set at
// the largest size at which it fits. Needs no GL, so the fit checks use it as the renderer does.
//
// Each face (regular, bold) is opened once and set to the size asked for; measured widths and
// whole layouts are remembered, so a label that does not change costs a lookup per frame.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace tb {

class Text;

struct LaidLine {
    std::string text;  // as shaped, with glyphs the font lacks already replaced
    int width = 0;     // window pixels
};

struct LaidText {
    int px = 0;  // the pixel size it is set at
    bool bold = false;
    std::vector<LaidLine> lines;
    int ascent = 0, height = 0, lineSkip = 0;
    float lineHeight = 0;   // distance between baselines
    float blockHeight = 0;  // first line's top to last line's bottom
    int widest = 0;
    bool fits = true;  // within the rect it was set for
};

// What a label asks of the layout, all in window pixels.
struct TextRequest {
    int px = 0;
    int minPx = 0;  // best fit down to here; 0: no best fit
    bool bold = false;
    bool wrap = true;
    float lineSpacing = 1;
    float boxWidth = 0, boxHeight = 0;
};

class TextLayout {
public:
    TextLayout() = default;
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    bool init(const std::string& regularFont, const std::string& boldFont, std::string& error);

    // The request for a label drawn at `pixelsPerUnit` window pixels per reference pixel, in a
    // rect of `boxSize` reference pixels.
    static TextRequest requestFor(const Text& text, float boxWidth, float boxHeight, float pixelsPerUnit);

    const LaidText& lay(const std::string& utf8, const TextRequest& req);
    // Shaped width of one line, in window pixels.
    int width(const std::string& utf8, int px, bool bold);
    // How far the ink of one line reaches above and below its baseline, in window pixels (the
    // highest accent, the deepest descender); both 0 for a blank line.
    void inkExtent(const std::string& utf8, int px, bool bold, int& above, int& below);
    // The face set to `px`, or null.
    TTF_Font* font(int px, bool bold);
    // `utf8` with every character the font has no glyph for replaced by U+FFFD (malformed bytes
    // too), each missing character logged once.
    std::string visible(const std::string& utf8, bool bold);

    // Forgets every remembered layout and width (tests, and the cache's own bound).
    void forget();

private:
    LaidText layAt(const std::string& text, const TextRequest& req, int px);

    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    std::string regular_, bold_;
    bool ttfStarted_ = false;
    Face faces_[2];
    std::unordered_map<std::string, int> widths_;
    std::unordered_map<std::string, LaidText> layouts_;
    std::unordered_map<std::string, std::string> visible_;
    std::unordered_set<uint32_t> reportedMissing_;
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::vector<uint32_t>& cps);

}  // namespace tb
