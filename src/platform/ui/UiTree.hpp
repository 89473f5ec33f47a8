#pragma once
// Every UI element that is on screen, in draw order: root canvases by sorting order (then load
// order), and inside each canvas its objects depth first, parents before children.
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

#include <vector>

namespace tb {

class Engine;

struct UiNode {
    SceneObject* object = nullptr;
    const Canvas* canvas = nullptr;  // the root canvas it belongs to
    UiPlacement place;
};

void collectUiNodes(const Engine& engine, const UiFrame& frame, std::vector<UiNode>& out);
// The root canvases that are shown, in draw order.
std::vector<Canvas*> rootCanvases(const Engine& engine);

}  // namespace tb
