/*
 * Turns a finger circling the wheel into a steering value and draws the wheel's turn. Each frame
 * Update() adds the finger's change of angle to angle_, or runs angle_ back toward zero when no
 * touch holds the wheel, and only then redraws and publishes, so both use this frame's angle.
 * steer() scales angle_ to -1..1, and show() undoes that scaling to draw the car's own steering.
 */
#include "platform/vehicle/OnScreenSteeringWheel.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_REGISTER_TYPE(OnScreenSteeringWheel) {
    t.base("OnScreenControl");
    TB_FIELD(maxAngle);
    TB_FIELD(returnSpeed);
    TB_FIELD(deadRadius);
}

float OnScreenSteeringWheel::steer() const {
    if (VehicleManager::mobileController() != MobileController::SteeringWheel || maxAngle <= 0.0f) return 0.0f;
    // With maxAngle 200 and sensitivity 1.25, a turn of 160 degrees is already full lock: 160 *
    // 1.25 / 200 = 1.
    return std::clamp(angle_ * VehicleManager::steeringSensitivity() / maxAngle, -1.0f, 1.0f);
}

// Window pixels have y down, so a growing atan2 angle goes round clockwise on screen.
float OnScreenSteeringWheel::fingerAngle(Vec2 p, Vec2 centre) const {
    return glm::degrees(std::atan2(p.y - centre.y, p.x - centre.x));
}

void OnScreenSteeringWheel::Update() {
    const bool wheelScheme = followScheme();
    if (wheelScheme) trackFinger();
    const Touch* t = wheelScheme ? heldTouch() : nullptr;
    if (t) {
        const Vec2 centre = screenCenter();
        const RectTransform* rt = object()->GetComponent<RectTransform>();
        const Vec2 size = rt ? rt->rectSize() * UiFrame::current().scale : Vec2(0.0f);
        const float radius = 0.5f * std::min(size.x, size.y);
        const bool nearHub = glm::distance(t->position, centre) < deadRadius * radius;
        if (!nearHub) {
            const float a = fingerAngle(t->position, centre);
            // The first angle after a touch begins or leaves the hub is only stored: there is no
            // earlier one to measure from, and the wheel must not jump to the finger.
            if (haveFingerAngle_) {
                // atan2 wraps at 180 degrees, so the step is brought back to the short way round:
                // 179 to -179 gives -358, which becomes 2 degrees clockwise.
                float d = std::fmod(a - lastFingerAngle_, 360.0f);
                if (d > 180.0f) d -= 360.0f;
                if (d < -180.0f) d += 360.0f;
                angle_ = std::clamp(angle_ + d, -maxAngle, maxAngle);
            }
            lastFingerAngle_ = a;
            haveFingerAngle_ = true;
        } else {
            haveFingerAngle_ = false;  // take the angle afresh once the finger leaves the hub
        }
    } else {
        haveFingerAngle_ = false;
        const float back = returnSpeed * Time::unscaledDeltaTime();
        angle_ = angle_ > 0.0f ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
    }
    show();
    publish();
}

bool OnScreenSteeringWheel::inScheme() const {
    return VehicleManager::mobileController() == MobileController::SteeringWheel;
}

void OnScreenSteeringWheel::OnDisable() {
    OnScreenControl::OnDisable();
    angle_ = 0.0f;
    haveFingerAngle_ = false;
    show();
}

void OnScreenSteeringWheel::show() {
    // With no finger on it, the wheel shows the car's steering: 0.5 at maxAngle 200 and
    // sensitivity 1.25 is 0.5 * 200 / 1.25 = 80 degrees.
    if (held()) shown_ = angle_;
    else if (const CarController* car = VehicleManager::activePlayerVehicle())
        shown_ = car->currentSteer * maxAngle / VehicleManager::steeringSensitivity();
    else shown_ = angle_;
    // Canvas space has y up, where a positive turn is anticlockwise.
    transform().setLocalRotation(glm::angleAxis(glm::radians(-shown_), Vec3(0, 0, 1)));
}

}  // namespace tb
