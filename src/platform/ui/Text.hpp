#pragma once
// A text label drawn with DejaVu Sans. Font size is in reference pixels (1080 high canvas).
//
// `text` holds the English source text, as authored or set; the label shows its translation in
// the language in use (shown()), looked up again whenever the text or the language changes. Code
// that builds a text from parts (a translated word and a number) hands the label a composition
// instead, which is built again when the language changes, so a switch shows at once everywhere.
#include "platform/ui/Graphic.hpp"

#include <functional>
#include <string>

namespace tb {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    TB_COMPONENT(Text)
public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;          // break lines at the rect's width; otherwise lines run on
    float lineSpacing = 1.0f;  // multiple of the font's line height
    // Best fit: when the text does not fit its rect at fontSize, the largest size down to
    // minFontSize at which it does.
    bool bestFit = false;
    int minFontSize = 10;
    bool translate = true;  // false: a name that reads the same in every language

    void SetText(const std::string& t) { text = t; }

    // What the label shows now.
    const std::string& shown() const;
    // Shows what `make` returns, made again each time the language changes; `text` holds what it
    // made first. Setting `text` to anything else ends the composition.
    void compose(std::function<std::string()> make);

private:
    mutable std::string shown_, shownFor_;
    mutable int shownGeneration_ = -1;
    mutable std::function<std::string()> compose_;
    std::string composed_;
};

// 0 left / 1 centre / 2 right, and 0 top / 1 middle / 2 bottom.
inline int horizontalAlign(TextAnchor a) { return int(a) % 3; }
inline int verticalAlign(TextAnchor a) { return int(a) / 3; }

}  // namespace tb
