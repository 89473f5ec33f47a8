#pragma once
// Whether labels fit: set as the renderer sets them, at a given window size, each label's text
// must lie within its rect (best fit may shrink it down to its smallest size), and its rect within
// the window. The fit checks of every language run this over every screen and panel.
#include "desktop/ui/TextLayout.hpp"

#include <string>
#include <vector>

namespace tb {

class Engine;
class Text;
struct UiFrame;

struct FitProblem {
    std::string object;  // its path
    std::string text;    // as shown
    std::string why;
};

// Why `text` does not fit, or empty: its text runs past its rect even at its smallest best-fit
// size, its rect runs off the window, or its text runs into a neighbour on the same panel. A
// label under no canvas, or with nothing to show, fits.
std::string whyTextDoesNotFit(const Text& text, TextLayout& layout, const UiFrame& frame);
// Every label of the loaded scenes that does not fit, active or not; `checked` counts the labels
// with a text.
std::vector<FitProblem> labelsThatDoNotFit(const Engine& engine, TextLayout& layout, const UiFrame& frame,
                                           int* checked = nullptr);

}  // namespace tb
