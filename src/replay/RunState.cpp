/*
 * Copies the state a run depends on out of the engine and the game's globals into a RunStart, and
 * writes it back. The two functions mirror each other, so a field added to one needs its
 * counterpart in the other, except for adManager and keptRoots, which are only captured here and
 * which the replayer reads for itself. Writing back acts on whichever preference store is current,
 * so the caller must have chosen that store first.
 */
#include "replay/RunState.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/device/Application.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "results/AdsControllerLink.hpp"

namespace tb {

void captureRunStart(Engine& engine, RunStart& s) {
    s.time = engine.time();
    s.fixedAccumulator = engine.fixedAccumulator();
    s.prefs.assign(PrefStore::current().values().begin(), PrefStore::current().values().end());
    s.randomMode = Playerprefz::RandomMode;
    s.gameCompleted = Playerprefz::GameCompleted;
    s.passengerPicked = Playerprefz::PassengerPicked;
    s.nextLevel = Playerprefz::NextLevel;
    s.noPassengers = Playerprefz::No_passengers;
    s.currentTimeScale = Playerprefz::CurrentTimeScale;
    s.mobileController = int(VehicleManager::mobileController());
    s.touchGas = TouchDrive::gas;
    s.touchBrake = TouchDrive::brake;
    s.touchSteer = TouchDrive::steer;
    s.deviceModel = DeviceInfo::deviceModel();
    s.deviceMemory = DeviceInfo::systemMemorySize();
    // Where the level cannot be read the call throws; that is recorded as no level, and
    // applyRunStart() passes the same absence on.
    try {
        s.apiLevel = AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT");
    } catch (const std::exception&) {
        s.apiLevel.reset();
    }
    s.reachability = int(DeviceInfo::internetReachability());
    s.adManager = AdsControllerLink::Instance.get() != nullptr;
    s.keptRoots.clear();
    // Only roots of persistent scenes count, and one already due for destruction is left out
    // because it will not live on.
    for (const auto& scene : engine.scenes())
        if (scene->persistentScene)
            for (SceneObject* root : scene->roots)
                if (root && !root->destroyPending()) s.keptRoots.push_back(root->name);
}

void applyRunStart(Engine& engine, const RunStart& s) {
    engine.time() = s.time;
    engine.setFixedAccumulator(s.fixedAccumulator);
    PrefStore& prefs = PrefStore::current();
    // Emptied first, so that a key the recording did not have is absent again and reads as its
    // default.
    prefs.DeleteAll();
    for (const auto& [key, value] : s.prefs) {
        // Each value goes back under the type it was held in; one that is neither integer nor
        // float must be a string, or std::get throws.
        if (auto* i = std::get_if<std::int32_t>(&value)) prefs.SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value)) prefs.SetFloat(key, *f);
        else prefs.SetString(key, std::get<std::string>(value));
    }
    Playerprefz::RandomMode = s.randomMode;
    Playerprefz::GameCompleted = s.gameCompleted;
    Playerprefz::PassengerPicked = s.passengerPicked;
    Playerprefz::NextLevel = s.nextLevel;
    Playerprefz::No_passengers = s.noPassengers;
    Playerprefz::CurrentTimeScale = s.currentTimeScale;
    // Only 1 selects the steering wheel; 0 or an unexpected number falls back to the touch
    // buttons.
    VehicleManager::setMobileController(s.mobileController == 1 ? MobileController::SteeringWheel
                                                                : MobileController::TouchButtons);
    // A scripted drive is not part of the start: each frame carries its own.
    VehicleManager::clearScriptedInput();
    TouchDrive::gas = s.touchGas;
    TouchDrive::brake = s.touchBrake;
    TouchDrive::steer = s.touchSteer;
    DeviceInfo::setDeviceModel(s.deviceModel);
    DeviceInfo::setSystemMemorySize(s.deviceMemory);
    AndroidBridge::setApiLevel(s.apiLevel);
    DeviceInfo::setInternetReachability(NetworkReachability(s.reachability));
}

std::optional<RunPose> playerBusPose() {
    CarController* car = VehicleManager::activePlayerVehicle();
    if (!car || !car->object()) return std::nullopt;
    const Transform& t = car->transform();
    return RunPose{t.position(), t.rotation()};
}

}  // namespace tb
