#pragma once
// What the on-screen driving controls hold right now. The controls write it every frame while a
// finger is on them; the car controller of the active player vehicle reads it beside the keyboard
// and gamepad. Plain state, like the input module: no scene objects involved.

namespace tb {

struct TouchDrive {
    static inline float gas = 0.0f;    // 0..1, the gas pedal button
    static inline float brake = 0.0f;  // 0..1, the brake pedal button
    static inline float steer = 0.0f;  // -1 (full left) .. 1 (full right), buttons or wheel
    static void reset() { gas = brake = steer = 0.0f; }
};

}  // namespace tb
