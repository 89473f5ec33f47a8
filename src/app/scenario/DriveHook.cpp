// `drive THROTTLE STEER [BRAKE]` in scenario scripts: holds the inputs on the active player
// vehicle until the next `drive` line. `drive 0 0` lets go of everything.
#include "app/scenario/ScenarioHooks.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>

#include <cmath>

namespace tb {
namespace {

std::string drive(float throttle, float steer, float brake) {
    auto outside = [](float v, float lo, float hi) { return !std::isfinite(v) || v < lo || v > hi; };
    if (outside(throttle, -1, 1)) return fmt::format("THROTTLE must be within -1 and 1, got {}", throttle);
    if (outside(steer, -1, 1)) return fmt::format("STEER must be within -1 and 1, got {}", steer);
    if (outside(brake, 0, 1)) return fmt::format("BRAKE must be within 0 and 1, got {}", brake);
    if (!VehicleManager::activePlayerVehicle()) return "there is no active player vehicle to drive";
    VehicleManager::setScriptedInput(throttle, steer, brake);
    return {};
}

}  // namespace

void ScenarioHooks::installDrive() { drive() = tb::drive; }
}  // namespace tb
