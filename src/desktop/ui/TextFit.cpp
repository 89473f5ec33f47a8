#include "desktop/ui/TextFit.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tb {

namespace {

struct Box {
    Vec2 lo{0}, hi{0};
    bool overlaps(const Box& o, float margin) const {
        return std::min(hi.x, o.hi.x) - std::max(lo.x, o.lo.x) > margin &&
            std::min(hi.y, o.hi.y) - std::max(lo.y, o.lo.y) > margin;
    }
    bool contains(const Box& o) const {
        return o.lo.x >= lo.x - 1 && o.lo.y >= lo.y - 1 && o.hi.x <= hi.x + 1 && o.hi.y <= hi.y + 1;
    }
};

// The window-pixel box of local points of a placement.
Box screenBox(const UiPlacement& place, const UiFrame& frame, Vec2 localLo, Vec2 localHi) {
    const Vec2 local[4] = {
        {localLo.x, localLo.y}, {localHi.x, localLo.y}, {localHi.x, localHi.y}, {localLo.x, localHi.y}};
    Box b{Vec2(1e9f), Vec2(-1e9f)};
    for (const Vec2& l : local) {
        const Vec2 p = frame.canvasToScreen(place.toCanvasPoint(l));
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

// The window-pixel box of a laid-out label's ink: its lines where the renderer puts them, from the
// first line's highest mark to the last line's lowest.
Box inkBox(const Text& text, const LaidText& laid, const UiPlacement& place, const UiFrame& frame, TextLayout& layout) {
    const Vec2 lo = place.localMin() * frame.scale, hi = place.localMax() * frame.scale;
    const int ha = horizontalAlign(text.alignment), va = verticalAlign(text.alignment);
    float top = va == 0 ? hi.y : va == 1 ? (lo.y + hi.y + laid.blockHeight) * 0.5f : lo.y + laid.blockHeight;
    top = std::round(top);
    Box b{Vec2(1e9f), Vec2(-1e9f)};
    for (size_t k = 0; k < laid.lines.size(); ++k) {
        const LaidLine& line = laid.lines[k];
        int above = 0, below = 0;
        layout.inkExtent(line.text, laid.px, laid.bold, above, below);
        if (above == 0 && below == 0) continue;
        const float x = ha == 0 ? lo.x : ha == 1 ? (lo.x + hi.x - float(line.width)) * 0.5f : hi.x - float(line.width);
        const float baseline = std::round(top - float(k) * laid.lineHeight) - float(laid.ascent);
        const Box l = screenBox(place, frame, Vec2(x, baseline - float(below)) / frame.scale,
                                Vec2(x + float(line.width), baseline + float(above)) / frame.scale);
        b.lo = glm::min(b.lo, l.lo);
        b.hi = glm::max(b.hi, l.hi);
    }
    return b;
}

}  // namespace

std::string whyTextDoesNotFit(const Text& text, TextLayout& layout, const UiFrame& frame) {
    const std::string& shown = text.shown();
    if (shown.find_first_not_of(" \n") == std::string::npos || !text.object()) return {};
    const SceneObject& obj = *text.object();
    UiPlacement place;
    if (!placementOf(obj, frame, place)) return {};
    const TextRequest req = TextLayout::requestFor(text, place.size.x, place.size.y, frame.scale);
    const LaidText& laid = layout.lay(shown, req);
    if (!laid.fits)
        return fmt::format("set at {} px it needs {} x {} px and its rect is {:.0f} x {:.0f}", laid.px, laid.widest,
                           int(std::ceil(laid.blockHeight)), req.boxWidth, req.boxHeight);
    // Its rect within the window: nothing of it cut off at an edge.
    const Box rect = screenBox(place, frame, place.localMin(), place.localMax());
    const float w = float(frame.screenWidth), h = float(frame.screenHeight);
    if (rect.lo.x < -1 || rect.lo.y < -1 || rect.hi.x > w + 1 || rect.hi.y > h + 1)
        return fmt::format("its rect ({:.0f}, {:.0f}) to ({:.0f}, {:.0f}) runs off the {}x{} window", rect.lo.x,
                           rect.lo.y, rect.hi.x, rect.hi.y, frame.screenWidth, frame.screenHeight);
    // Where the text's ink is, as the renderer places it.
    const Box ink = inkBox(text, laid, place, frame, layout);
    // No neighbour on the same panel covers it or is covered by it: a sibling image where the
    // text is (unless it is the label's backdrop, taking in its whole rect), or a sibling label
    // whose text runs into this one (unless it is its shadow, with the same text). Siblings that
    // take turns (all but one hidden) never meet.
    if (const SceneObject* parent = obj.parent()) {
        for (const Transform* t : parent->transform().children()) {
            const SceneObject* sib = t->object();
            if (sib == &obj || sib->destroyPending() || !sib->activeSelf() || !obj.activeSelf()) continue;
            UiPlacement sp;
            if (!placementOf(*sib, frame, sp)) continue;
            const Box other = screenBox(sp, frame, sp.localMin(), sp.localMax());
            if (const Text* st = sib->GetComponent<Text>()) {
                if (st->shown() == shown || st->shown().find_first_not_of(" \n") == std::string::npos) continue;
                const TextRequest sr = TextLayout::requestFor(*st, sp.size.x, sp.size.y, frame.scale);
                const LaidText sl = layout.lay(st->shown(), sr);
                if (!inkBox(*st, sl, sp, frame, layout).overlaps(ink, 1.0f)) continue;
            } else if (!sib->GetComponent<Image>() || other.contains(ink) || !other.overlaps(ink, 2.0f)) {
                continue;
            }
            return fmt::format("its text ({:.0f}, {:.0f}) to ({:.0f}, {:.0f}) runs into {}", ink.lo.x, ink.lo.y,
                               ink.hi.x, ink.hi.y, sib->name);
        }
    }
    return {};
}

std::vector<FitProblem> labelsThatDoNotFit(const Engine& engine, TextLayout& layout, const UiFrame& frame,
                                           int* checked) {
    std::vector<FitProblem> out;
    for (Component* c : engine.allComponents()) {
        const auto* text = dynamic_cast<const Text*>(c);
        if (!text || c->destroyPending()) continue;
        if (checked && !text->shown().empty()) ++*checked;
        std::string why = whyTextDoesNotFit(*text, layout, frame);
        if (!why.empty()) out.push_back({text->object()->path(), text->shown(), std::move(why)});
    }
    return out;
}

}  // namespace tb
