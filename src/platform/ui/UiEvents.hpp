#pragma once
// Routes touches to the UI: each touch that begins over a button or slider belongs to it until
// it ends. Buttons are hit-tested topmost first (later canvases by sorting order, later siblings,
// children over parents); any graphic with raycastTarget catches the touch, so a panel blocks
// the buttons beneath it. Runs once per frame, from the first canvas that updates.
#include "platform/core/Math.hpp"

namespace tb {

class Engine;
class SceneObject;
class Button;
class Slider;
struct UiFrame;

struct UiHit {
    SceneObject* object = nullptr;  // the topmost element that caught the point
    Button* button = nullptr;       // the button at or above it, if any
    Slider* slider = nullptr;       // the slider at or above it, if any (and no closer button)
};

class UiEvents {
public:
    static void process(Engine& engine);
    static UiHit hitTest(const Engine& engine, const UiFrame& frame, Vec2 screenPoint);
    // Is the point over any UI element that catches touches? (On-screen controls and cameras
    // leave such touches alone.)
    static bool isOverUi(Vec2 screenPoint);
    // Forgets touches in progress (scene reloads in tests).
    static void reset();
};

}  // namespace tb
