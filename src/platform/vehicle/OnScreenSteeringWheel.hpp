#pragma once
// The on-screen steering wheel: a finger that begins on it turns it by going round its centre,
// as a real wheel turns under the hand, up to maxAngle either way (clockwise steers right).
// Let go, it springs back to the centre at returnSpeed. It steers only while the player uses the
// steering-wheel scheme. At a higher steering sensitivity less of its turn gives full lock.
//
// The object's own rotation shows where the bus's wheels point, whatever steers them (keys, a
// stick, the autopilot): full lock shows as the turn that gives it. While a finger holds it, it shows the
// finger's turn, which the wheels follow.
#include "platform/vehicle/OnScreenControl.hpp"

namespace tb {

class OnScreenSteeringWheel : public OnScreenControl {
    TB_COMPONENT(OnScreenSteeringWheel)
public:
    float maxAngle = 200.0f;     // degrees from the centre to full lock
    float returnSpeed = 500.0f;  // degrees per second back to the centre once let go
    // Near the hub the angle of a finger jumps about; movements this close (a fraction of the
    // wheel's radius) are not taken.
    float deadRadius = 0.15f;

    float angle() const { return angle_; }       // the finger's turn, degrees, positive clockwise
    float shownAngle() const { return shown_; }  // the picture's turn, degrees, positive clockwise
    bool held() const { return finger() >= 0; }
    float steer() const override;

    void Update() override;
    void OnDisable() override;

private:
    bool inScheme() const override;
    void show();
    float fingerAngle(Vec2 p, Vec2 centre) const;

    float angle_ = 0.0f;
    float shown_ = 0.0f;
    float lastFingerAngle_ = 0.0f;
    bool haveFingerAngle_ = false;
};

}  // namespace tb
