#pragma once
// What the on-screen driving controls hold right now. The controls write it every frame while a
// finger is on them; the car controller of the active player vehicle reads it beside the keyboard
// and gamepad. Plain state of the running engine, like the input module: no scene objects involved.

#include "platform/core/PerEngine.hpp"

namespace tb {

struct TouchDrive {
    static inline PerEngine<float> gas{0.0f};    // 0..1, the gas pedal button
    static inline PerEngine<float> brake{0.0f};  // 0..1, the brake pedal button
    static inline PerEngine<float> steer{0.0f};  // -1 (full left) .. 1 (full right), buttons or wheel
    static void reset() {
        gas = 0.0f;
        brake = 0.0f;
        steer = 0.0f;
    }
};

}  // namespace tb
