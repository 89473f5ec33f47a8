/*
 * Turns a finger held on a screen button into a gas, brake or steering value and tints the
 * button's image meanwhile. Update tracks the finger and sets held_ while it is over the button;
 * the readings combine held_ with the action, and publish follows on every path.
 */
#include "platform/vehicle/OnScreenButton.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"
#include "platform/ui/Image.hpp"
#include "platform/vehicle/VehicleManager.hpp"

namespace tb {

TB_ENUM_NAMES(OnScreenButton::Action, 4, "Gas", "Brake", "Left", "Right");

TB_REGISTER_TYPE(OnScreenButton) {
    t.base("OnScreenControl");
    TB_FIELD(action);
    TB_FIELD(pressedColor);
}

void OnScreenButton::Awake() {
    if (Image* img = object()->GetComponent<Image>()) normalColor_ = img->color;
}

float OnScreenButton::gas() const { return held_ && action == Action::Gas ? 1.0f : 0.0f; }
float OnScreenButton::brake() const { return held_ && action == Action::Brake ? 1.0f : 0.0f; }

float OnScreenButton::steer() const {
    // Steering also needs the TouchButtons scheme, while the pedals read the same in every scheme.
    if (!held_ || VehicleManager::mobileController() != MobileController::TouchButtons) return 0.0f;
    if (action == Action::Left) return -1.0f;
    if (action == Action::Right) return 1.0f;
    return 0.0f;
}

bool OnScreenButton::inScheme() const {
    if (action != Action::Left && action != Action::Right) return true;
    return VehicleManager::mobileController() == MobileController::TouchButtons;
}

void OnScreenButton::Update() {
    if (!followScheme()) {
        publish();
        return;
    }
    trackFinger();
    // Sliding off the button lets go of it; sliding back on takes it again.
    const Touch* t = heldTouch();
    const bool now = t && isOver(t->position);
    if (now != held_) {
        held_ = now;
        show(held_);
    }
    publish();
}

void OnScreenButton::released() {
    held_ = false;
    show(false);
}

void OnScreenButton::show(bool pressed) {
    Image* img = object()->GetComponent<Image>();
    if (!img) return;
    if (pressed && !tinted_) {
        // The colour is saved afresh at each press, so a change made since Awake survives. tinted_
        // keeps a repeated press from saving the pressed colour as the normal one.
        normalColor_ = img->color;
        img->color = pressedColor;
        tinted_ = true;
    } else if (!pressed && tinted_) {
        img->color = normalColor_;
        tinted_ = false;
    }
}

}  // namespace tb
