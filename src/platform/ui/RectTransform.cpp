/*
 * Works out where UI objects sit, from anchors, pivot and size down to window pixels.
 * placementOf() starts from the canvas placement and applies childPlacement() once per level down
 * to the object, each step building on the parent's size and matrix. The resulting matrix takes
 * local points to canvas space, and its inverse serves hit tests. Nothing is cached, so each query
 * walks the parents again.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_REGISTER_TYPE(RectTransform) {
    t.onePerObject();
    TB_FIELD(anchorMin);
    TB_FIELD(anchorMax);
    TB_FIELD(pivot);
    TB_FIELD(anchoredPosition);
    TB_FIELD(sizeDelta);
}

namespace {

glm::mat3 translation(Vec2 t) {
    glm::mat3 m(1.0f);
    // glm indexes matrices by column; the third column is added to points whose third coordinate
    // is 1.
    m[2] = glm::vec3(t, 1.0f);
    return m;
}

// Rotation about z and scale from the object's own transform.
glm::mat3 rotationScale(const Transform& tr) {
    const Vec3 s = tr.localScale();
    const Vec3 x = tr.localRotation() * Vec3(1, 0, 0);
    const float angle = std::atan2(x.y, x.x);
    const float c = std::cos(angle), sn = std::sin(angle);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * s.x, sn * s.x, 0);
    m[1] = glm::vec3(-sn * s.y, c * s.y, 0);
    return m;
}

}  // namespace

Vec2 UiPlacement::toCanvasPoint(Vec2 local) const {
    const glm::vec3 p = toCanvas * glm::vec3(local, 1.0f);
    return {p.x, p.y};
}

bool UiPlacement::toLocalPoint(Vec2 canvasPoint, Vec2& local) const {
    const float det = glm::determinant(toCanvas);
    // A zero scale on the object or a parent leaves no inverse; containsCanvasPoint() then reports
    // a miss.
    if (std::fabs(det) < 1e-12f) return false;
    const glm::vec3 p = glm::inverse(toCanvas) * glm::vec3(canvasPoint, 1.0f);
    local = {p.x, p.y};
    return true;
}

bool UiPlacement::containsCanvasPoint(Vec2 canvasPoint) const {
    Vec2 l;
    if (!toLocalPoint(canvasPoint, l)) return false;
    const Vec2 lo = localMin(), hi = localMax();
    return l.x >= lo.x && l.x <= hi.x && l.y >= lo.y && l.y <= hi.y;
}

void UiPlacement::screenCorners(const UiFrame& frame, Vec2 out[4]) const {
    const Vec2 lo = localMin(), hi = localMax();
    const Vec2 local[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    for (int i = 0; i < 4; ++i) out[i] = frame.canvasToScreen(toCanvasPoint(local[i]));
}

UiPlacement canvasPlacement(const UiFrame& frame) {
    UiPlacement p;
    p.size = frame.canvasSize;
    p.pivot = {0.5f, 0.5f};
    p.toCanvas = translation(frame.canvasSize * 0.5f);
    return p;
}

UiPlacement childPlacement(const UiPlacement& parent, const SceneObject& obj) {
    const RectTransform* rt = obj.GetComponent<RectTransform>();
    if (!rt) return parent;
    UiPlacement p;
    const Vec2 parentMin = parent.localMin();
    const Vec2 stretched = (rt->anchorMax - rt->anchorMin) * parent.size;
    // Anchors 0 and 1 across a 1920 wide parent with a sizeDelta of -40 give 1880; a size below
    // zero becomes zero.
    p.size = glm::max(stretched + rt->sizeDelta, Vec2(0.0f));
    p.pivot = rt->pivot;
    // The anchor point for the pivot lies between the anchors, as far along as the pivot is.
    const Vec2 anchorPoint = parentMin + (rt->anchorMin + (rt->anchorMax - rt->anchorMin) * rt->pivot) * parent.size;
    // Applied right to left: scale and turn about the pivot, move to the anchored spot, then
    // follow the parent. Another order would make the object's own rotation swing its position.
    p.toCanvas = parent.toCanvas * translation(anchorPoint + rt->anchoredPosition) * rotationScale(obj.transform());
    return p;
}

bool placementOf(const SceneObject& obj, const UiFrame& frame, UiPlacement& out) {
    std::vector<const SceneObject*> chain;
    const SceneObject* root = nullptr;
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        // Overwritten on the way up, so the outermost canvas wins and nested ones are placed like
        // other children.
        if (o->GetComponent<Canvas>()) root = o;
        chain.push_back(o);
    }
    if (!root) return false;
    UiPlacement p = canvasPlacement(frame);
    bool below = false;
    // The chain was gathered from the object upwards, so it is walked backwards; ancestors above
    // the root canvas are skipped.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it == root) {
            below = true;
            continue;
        }
        if (below) p = childPlacement(p, **it);
    }
    out = p;
    return true;
}

ScreenRect RectTransform::screenRect() const { return screenRect(UiFrame::current()); }

ScreenRect RectTransform::screenRect(const UiFrame& frame) const {
    UiPlacement p;
    if (!object() || !placementOf(*object(), frame, p)) return {};
    Vec2 c[4];
    p.screenCorners(frame, c);
    // The first corner is the local bottom-left, which has the larger y on an unrotated screen
    // rect, so the bounds must be grown over all four.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& v : c) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::rectSize() const {
    UiPlacement p;
    // Without a canvas there is no parent size to stretch over, so sizeDelta is returned as it is.
    if (!object() || !placementOf(*object(), UiFrame::current(), p)) return sizeDelta;
    return p.size;
}

}  // namespace tb
