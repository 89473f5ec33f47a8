#pragma once
// A pedal or steering button of the on-screen controls: held while a finger that began on it
// stays on it. Gas and brake always work; left and right steer only while the player uses the
// touch-button scheme (in the steering-wheel scheme the wheel steers).
// While held, the Image on the same object shows pressedColor. Left and right are hidden in
// the steering-wheel scheme.
#include "platform/vehicle/OnScreenControl.hpp"

namespace tb {

class Image;

class OnScreenButton : public OnScreenControl {
    TB_COMPONENT(OnScreenButton)
public:
    enum class Action { Gas, Brake, Left, Right };

    Action action = Action::Gas;
    Color pressedColor{0.75f, 0.75f, 0.75f, 1.0f};

    bool held() const { return held_; }
    float gas() const override;
    float brake() const override;
    float steer() const override;

    void Awake() override;
    void Update() override;

private:
    void released() override;
    bool inScheme() const override;
    void show(bool pressed);

    bool held_ = false;
    bool tinted_ = false;
    Color normalColor_ = Color::white();
};

}  // namespace tb
