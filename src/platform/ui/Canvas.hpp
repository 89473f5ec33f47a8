#pragma once
// The root of a UI tree. Canvases are laid out in a 1920x1080 reference space that is scaled to
// the window so the heights match: a wider window gets a wider canvas, never a squashed one.
//
// Canvas space: reference pixels, origin at the bottom-left corner of the window, y up.
// Screen space (what Input and the renderer use): window pixels, origin top-left, y down.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace tb {

class Canvas : public Component {
    TB_COMPONENT(Canvas)
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    int sortingOrder = 0;  // higher draws on top of lower

    // The first canvas to update in a frame routes that frame's touches to the UI.
    void Update() override;
};

// The mapping between canvas space and the window for one window size.
struct UiFrame {
    int screenWidth = 1280;
    int screenHeight = 720;
    float scale = 720.0f / Canvas::kReferenceHeight;  // window pixels per reference pixel
    Vec2 canvasSize{Canvas::kReferenceWidth, Canvas::kReferenceHeight};

    static UiFrame forScreen(int width, int height);
    // The window size that Screen reports now.
    static UiFrame current();

    Vec2 canvasToScreen(Vec2 p) const { return {p.x * scale, float(screenHeight) - p.y * scale}; }
    Vec2 screenToCanvas(Vec2 p) const { return {p.x / scale, (float(screenHeight) - p.y) / scale}; }
};

}  // namespace tb
