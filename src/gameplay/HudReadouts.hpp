#pragma once
// HUD pieces beside the gauges: the speedometer with the gear letter, and the one-line controls
// hint of the first run.
#include "platform/core/Component.hpp"

namespace tb {
class Text;
}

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
