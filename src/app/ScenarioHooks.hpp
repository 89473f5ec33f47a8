#pragma once
// What scenario scripts need from systems that live outside the engine core: driving the bus
// and the autopilot. The vehicle package and the autopilot install these at start-up.
#include <functional>
#include <string>

namespace tb {

struct ScenarioHooks {
    // `drive THROTTLE STEER [BRAKE]`: held inputs on the active bus until changed. Returns an
    // error text, or empty.
    static std::function<std::string(float throttle, float steer, float brake)>& drive();
    // `autopilot on|off`.
    static std::function<std::string(bool on)>& autopilot();
    // Called once per frame before the engine frame (the autopilot steers here).
    static std::function<void()>& beforeFrame();
};

}  // namespace tb
