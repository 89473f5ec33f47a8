#pragma once
// Where a UI element sits inside its parent's rectangle, as in any anchor-based UI layout:
// - anchorMin/anchorMax: fractions of the parent rect (0,0 bottom-left .. 1,1 top-right). Equal
//   anchors pin the element to a point; different ones stretch it with the parent.
// - pivot: the point of the element (fractions of its own size) that the position places and
//   that rotation and scale turn about.
// - anchoredPosition: the pivot's offset from the anchor point, in reference pixels.
// - sizeDelta: the size in reference pixels, added to the stretched size between the anchors
//   (for pinned anchors it simply is the size).
// The object's Transform adds its local scale (x, y) and its rotation about z; its position is
// not used by UI elements. Children are drawn after their parent, in child order.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <glm/mat3x3.hpp>

namespace tb {

struct UiFrame;

// A rectangle in window pixels, top-left origin.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
    TB_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // The element's rect in window pixels for the current screen size (the bounding box when
    // rotated). Empty when the object is not under a canvas.
    ScreenRect screenRect() const;
    ScreenRect screenRect(const UiFrame& frame) const;
    // The size it ends up with, in reference pixels.
    Vec2 rectSize() const;
};

// Placement of one UI element, computed through the parent chain.
struct UiPlacement {
    glm::mat3 toCanvas{1.0f};  // local (pivot origin, y up) -> canvas space
    Vec2 size{0.0f};
    Vec2 pivot{0.5f};
    Vec2 localMin() const { return -pivot * size; }
    Vec2 localMax() const { return (Vec2(1.0f) - pivot) * size; }
    Vec2 toCanvasPoint(Vec2 local) const;
    // Canvas point to local; false when the placement is degenerate (zero scale).
    bool toLocalPoint(Vec2 canvasPoint, Vec2& local) const;
    bool containsCanvasPoint(Vec2 canvasPoint) const;
    // Corners in window pixels: bottom-left, bottom-right, top-right, top-left.
    void screenCorners(const UiFrame& frame, Vec2 out[4]) const;
};

// The placement of a root canvas filling the window.
UiPlacement canvasPlacement(const UiFrame& frame);
// The placement of `obj` inside a parent placed at `parent`. Objects without a RectTransform
// fill their parent.
UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& obj);
// Through the whole parent chain; false when `obj` is under no canvas.
bool placementOf(const SceneObject& obj, const UiFrame& frame, UiPlacement& out);

}  // namespace tb
