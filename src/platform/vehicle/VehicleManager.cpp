#include "platform/vehicle/VehicleManager.hpp"

#include "platform/vehicle/CarController.hpp"

#include <algorithm>

namespace tb {
namespace {
MobileController g_mobile = MobileController::TouchButtons;
std::optional<ScriptedDrive> g_script;
}  // namespace

std::function<void(float, float)> VehicleManager::showFuel;
std::function<void(bool)> VehicleManager::showRefuelling;
std::function<void(int)> VehicleManager::chargeFuelBill;

std::vector<CarController*>& VehicleManager::vehicles() {
    static std::vector<CarController*> list;
    return list;
}

CarController* VehicleManager::activePlayerVehicle() {
    // The flag is read here rather than when the vehicle was enabled, so a script that hands the
    // bus over to the game (or back) takes effect at once.
    const auto& p = vehicles();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        if ((*it)->playerVehicle) return *it;
    return nullptr;
}

void VehicleManager::enabled(CarController* c) {
    auto& p = vehicles();
    p.erase(std::remove(p.begin(), p.end(), c), p.end());
    p.push_back(c);
}

void VehicleManager::disabled(CarController* c) {
    auto& p = vehicles();
    p.erase(std::remove(p.begin(), p.end(), c), p.end());
}

MobileController VehicleManager::mobileController() { return g_mobile; }
void VehicleManager::setMobileController(MobileController type) { g_mobile = type; }

void VehicleManager::setScriptedInput(float throttle, float steer, float brake) {
    g_script = ScriptedDrive{std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f),
                             std::clamp(brake, 0.0f, 1.0f)};
}
void VehicleManager::clearScriptedInput() { g_script.reset(); }
std::optional<ScriptedDrive> VehicleManager::scriptedInput() { return g_script; }

void VehicleManager::reset() {
    vehicles().clear();
    showFuel = nullptr;
    showRefuelling = nullptr;
    chargeFuelBill = nullptr;
    g_mobile = MobileController::TouchButtons;
    g_script.reset();
}

}  // namespace tb
