#pragma once
// A text label drawn with DejaVu Sans. Font size is in reference pixels (1080 high canvas).
#include "platform/ui/Graphic.hpp"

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

    void SetText(const std::string& t) { text = t; }
};

// 0 left / 1 centre / 2 right, and 0 top / 1 middle / 2 bottom.
inline int horizontalAlign(TextAnchor a) { return int(a) % 3; }
inline int verticalAlign(TextAnchor a) { return int(a) / 3; }

}  // namespace tb
