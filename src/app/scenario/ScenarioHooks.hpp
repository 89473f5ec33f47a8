#pragma once
// What scenario scripts need from systems that live outside the engine core: driving the bus,
// the autopilot and pictures of the window. The vehicle package, the autopilot and the window
// host install these at start-up (registerAll in app/Registration.hpp).
#include <functional>
#include <string>

namespace tb {

struct ScenarioHooks {
    // `drive THROTTLE STEER [BRAKE]`: held inputs on the active bus until changed. Returns an
    // error text, or empty.
    static std::function<std::string(float throttle, float steer, float brake)>& drive();
    // `autopilot on|off`.
    static std::function<std::string(bool on)>& autopilot();
    // `autopilot on` drives as the standard autopilot, `autopilot human` as the careful driver,
    // `autopilot novice` as a beginner at the keyboard; called with "standard", "human" or
    // "novice" before switching it on.
    static std::function<std::string(const std::string& profile)>& autopilotProfile();
    // `screenshot FILE`: the window writes the next frame it draws as a PNG. Returns an error
    // text, or empty. Unset without a window.
    static std::function<std::string(const std::string& file)>& screenshot();
    // Called once per frame before the engine frame (the autopilot steers here).
    static std::function<void()>& beforeFrame();

    // Puts `drive` on the vehicle package.
    static void installDrive();
};

}  // namespace tb
