#pragma once
// Steering by keys or the on-screen arrows, which only say full left, nothing or full right, made
// into a wheel a person can place: a tap turns it a little, holding on turns it faster and faster
// up to full lock, and letting go brings it back to the centre, quickly, so the bus stops turning
// when the player stops asking it to. Pressing the other way first brings the wheel back to the
// centre at the same quick rate. Standing and at walking pace it all goes quicker, where a bus
// lining up with a bay needs a lot of wheel for a little way.
//
// A plain value: the car controller steps it once per physics step with the direction held.
#include <algorithm>
#include <cmath>

namespace tb {

class KeySteering {
public:
    float startRate = 1.0f;      // input units per second as the key goes down
    float buildUp = 3.5f;        // and added to that rate per second it stays down
    float returnRate = 4.0f;     // back to the centre once let go (or pressed the other way)
    float lowSpeedGain = 1.6f;   // every rate times this standing, fading to 1 by gainFadeSpeed
    float gainFadeSpeed = 7.0f;  // m/s
    // The player's setting: 1 as built, above 1 quicker, below 1 gentler (rates, not the lock).
    float sensitivity = 1.0f;

    // One physics step with the direction held (-1 left, 0 none, 1 right) at `speed` m/s; returns
    // the steering wanted, -1 .. 1.
    float step(int direction, float speed, float dt) {
        direction = direction < 0 ? -1 : direction > 0 ? 1 : 0;
        const float fade = gainFadeSpeed > 0.0f ? std::min(1.0f, std::abs(speed) / gainFadeSpeed) : 1.0f;
        const float gain = (lowSpeedGain + (1.0f - lowSpeedGain) * fade) * std::max(0.05f, sensitivity);
        if (direction != held_) heldFor_ = 0.0f;
        held_ = direction;
        if (direction == 0 || value_ * float(direction) < 0.0f) {
            // Let go, or turned the other way while off-centre: back toward the centre first.
            const float back = returnRate * gain * dt;
            value_ = value_ > 0.0f ? std::max(0.0f, value_ - back) : std::min(0.0f, value_ + back);
            return value_;
        }
        heldFor_ += dt;
        const float rate = (startRate + buildUp * heldFor_) * gain;
        value_ = std::clamp(value_ + float(direction) * rate * dt, -1.0f, 1.0f);
        return value_;
    }
    float value() const { return value_; }
    void reset() {
        value_ = 0.0f;
        heldFor_ = 0.0f;
        held_ = 0;
    }

private:
    float value_ = 0.0f;
    float heldFor_ = 0.0f;  // seconds the current direction has been held
    int held_ = 0;
};

}  // namespace tb
