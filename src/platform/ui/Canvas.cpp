/*
 * Maps the window to canvas space and gathers the UI objects with their placements.
 * collectUiNodes() takes the root canvases in sorting order and walks each tree, handing the
 * parent's placement down to place each child. The node list therefore has parents before their
 * children and lower canvases before higher ones.
 */
#include "platform/ui/Canvas.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/ui/UiTree.hpp"

#include <algorithm>

namespace tb {

TB_REGISTER_TYPE(Canvas) {
    t.onePerObject();
    TB_FIELD(sortingOrder);
}

void Canvas::Update() { UiEvents::process(object()->engine()); }

UiFrame UiFrame::forScreen(int width, int height) {
    UiFrame f;
    f.screenWidth = std::max(width, 1);
    // At least 1, since a zero height would make the scale zero and the width below is divided by
    // it.
    f.screenHeight = std::max(height, 1);
    // Only the height sets the scale: a 2560x720 window gives 720 / 1080 = 0.667 and a canvas 3840
    // wide.
    f.scale = float(f.screenHeight) / Canvas::kReferenceHeight;
    f.canvasSize = {float(f.screenWidth) / f.scale, Canvas::kReferenceHeight};
    return f;
}

UiFrame UiFrame::current() { return forScreen(Screen::width(), Screen::height()); }

std::vector<Canvas*> rootCanvases(const Engine& engine) {
    std::vector<Canvas*> roots;
    for (Canvas* c : engine.findObjectsOfType<Canvas>()) {
        if (!c->enabled()) continue;
        bool nested = false;
        // A disabled canvas above still counts, so this one does not become a root in its place.
        for (SceneObject* p = c->object()->parent(); p && !nested; p = p->parent())
            if (p->GetComponent<Canvas>()) nested = true;
        if (!nested) roots.push_back(c);
    }
    // Stable, so canvases with equal sortingOrder keep the order the engine returned them in.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

namespace {

void collect(SceneObject* obj, const Canvas* canvas, const UiPlacement& place, std::vector<UiNode>& out) {
    out.push_back({obj, canvas, place});
    for (Transform* child : obj->transform().children()) {
        SceneObject* c = child->object();
        if (!c->activeInHierarchy() || c->destroyPending()) continue;
        // A disabled nested canvas hides its subtree, as a root canvas does.
        if (const Canvas* nested = c->GetComponent<Canvas>(); nested && !nested->enabled()) continue;
        collect(c, canvas, childPlacement(place, *c), out);
    }
}

}  // namespace

void collectUiNodes(const Engine& engine, const UiFrame& frame, std::vector<UiNode>& out) {
    out.clear();
    const UiPlacement root = canvasPlacement(frame);
    for (Canvas* c : rootCanvases(engine)) collect(c->object(), c, root, out);
}

}  // namespace tb
