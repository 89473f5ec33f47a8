#include "platform/vehicle/VehicleManager.hpp"

#include "platform/core/PerEngine.hpp"
#include "platform/vehicle/CarController.hpp"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {
PerEngine<MobileController> g_mobile{MobileController::TouchButtons};
PerEngine<std::optional<ScriptedDrive>> g_script;
PerEngine<float> g_sensitivity{1.0f};
}  // namespace

std::vector<CarController*>& VehicleManager::vehicles() {
    static PerEngine<std::vector<CarController*>> list;
    return list.get();
}

CarController* VehicleManager::activePlayerVehicle() {
    // The flag is read here rather than when the vehicle was enabled, so a script that hands the
    // bus over to the game (or back) takes effect at once.
    const auto& p = vehicles();
    // Searched from the back, so the latest enabled player vehicle wins; null when no listed
    // vehicle has the flag.
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        if ((*it)->playerVehicle) return *it;
    return nullptr;
}

void VehicleManager::enabled(CarController* c) {
    auto& p = vehicles();
    // Removing first avoids duplicates and moves a re-enabled vehicle to the end: with A, B
    // listed, enabling A gives B, A.
    p.erase(std::remove(p.begin(), p.end(), c), p.end());
    p.push_back(c);
}

void VehicleManager::disabled(CarController* c) {
    auto& p = vehicles();
    p.erase(std::remove(p.begin(), p.end(), c), p.end());
}

MobileController VehicleManager::mobileController() { return g_mobile.get(); }
void VehicleManager::setMobileController(MobileController type) { g_mobile = type; }

void VehicleManager::setScriptedInput(float throttle, float steer, float brake, bool steerByKeys) {
    g_script = ScriptedDrive{std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f),
                             std::clamp(brake, 0.0f, 1.0f), steerByKeys};
}
void VehicleManager::clearScriptedInput() { g_script.get().reset(); }
std::optional<ScriptedDrive> VehicleManager::scriptedInput() { return g_script.get(); }

float VehicleManager::steeringSensitivity() { return g_sensitivity.get(); }
void VehicleManager::setSteeringSensitivity(float share) {
    // NaN and the like fall back to the steering as built.
    g_sensitivity = std::isfinite(share) ? std::clamp(share, kMinSensitivity, kMaxSensitivity) : 1.0f;
}

void VehicleManager::reset() {
    vehicles().clear();
    showFuel = nullptr;
    showRefuelling = nullptr;
    chargeFuelBill = nullptr;
    g_mobile = MobileController::TouchButtons;
    g_script.get().reset();
    g_sensitivity = 1.0f;
}

}  // namespace tb
