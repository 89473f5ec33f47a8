#pragma once
// HUD pieces beside the gauges: the speedometer with the gear letter, and the one-line controls
// hint of the first run.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class SceneObject;
class Text;
}  // namespace tb

// Speed in km/h and the direction the gearbox drives, "D" or "R", of the bus being driven. It
// also keeps the gear button's picture (and the button's toggle position) on the direction the
// bus actually drives, whichever control changed it: the button, the keyboard backing up at a
// standstill, or a script.
class Speedometer : public tb::Component {
    TB_COMPONENT(Speedometer)
public:
    tb::Text* SpeedText = nullptr;
    tb::Text* GearText = nullptr;

    void Update() override;
};

// The wheel-angle indicator: a pair of front wheels seen from above, each turned as far as the
// bus's front wheels point now, whatever steers them (keys, a stick, the on-screen controls, the
// autopilot), so the player sees how much lock is on before the bus shows it.
class SteerIndicator : public tb::Component {
    TB_COMPONENT(SteerIndicator)
public:
    std::vector<tb::SceneObject*> Wheels;  // turned about their own middles
    float scale = 1.0f;                    // the drawn turn per degree of the real one

    void Update() override;
};

// Shown the first time a level starts on this save, for `seconds` of game time; the preference
// key "ControlsHint" remembers that it was shown.
class ControlsHint : public tb::Component {
    TB_COMPONENT(ControlsHint)
public:
    static constexpr const char* kShownKey = "ControlsHint";
    float seconds = 12.0f;

    void Start() override;
    tb::Routine HideLater();
};
