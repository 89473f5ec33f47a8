#pragma once
// The vehicle package's process-wide state: which vehicle the player drives, the hooks through
// which the package reaches back into the game (platform code never includes game code), the
// on-screen control scheme, and inputs held by a scenario script.
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/PerEngine.hpp"

namespace tb {

class CarController;

enum class MobileController { TouchButtons = 0, SteeringWheel = 1 };

struct ScriptedDrive {
    float throttle = 0;  // -1..1; below zero the bus backs up (reverse is selected for it)
    float steer = 0;     // -1..1
    float brake = 0;     // 0..1
    // The steering comes as a key would give it (only its sign counts: full left, none, full
    // right) and goes through the same key steering the keyboard does.
    bool steerByKeys = false;
};

class VehicleManager {
public:
    // The vehicle the player drives: the player vehicle enabled last that is still enabled.
    static CarController* activePlayerVehicle();

    // Hooks the game installs. The fuel routine calls showFuel on every physics step while the
    // active vehicle burns fuel; a fuel station calls showRefuelling and chargeFuelBill.
    static inline PerEngine<std::function<void(float amount, float capacity)>> showFuel;
    static inline PerEngine<std::function<void(bool refuelling)>> showRefuelling;
    static inline PerEngine<std::function<void(int cash)>> chargeFuelBill;

    // Which on-screen steering the player uses; the left/right buttons and the wheel each only
    // steer in their own scheme. Touch buttons unless the game says otherwise.
    static MobileController mobileController();
    static void setMobileController(MobileController type);

    // Headless driving: `drive THROTTLE STEER [BRAKE]` holds these on the active player vehicle
    // until changed or cleared. They stand in for the player's own inputs and, like them, are
    // ignored while the vehicle's can-control flag is cleared.
    static void setScriptedInput(float throttle, float steer, float brake = 0.0f, bool steerByKeys = false);
    static void clearScriptedInput();
    static std::optional<ScriptedDrive> scriptedInput();

    // The player's steering sensitivity, as a share of the steering as built (1): how fast keys
    // and the on-screen arrows turn the wheel, and how little of the on-screen wheel's turn gives
    // full lock. Kept within kMinSensitivity .. kMaxSensitivity.
    static constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 1.5f;
    static float steeringSensitivity();
    static void setSteeringSensitivity(float share);

    // Back to a fresh process: no vehicles, no hooks, no script input, touch buttons.
    static void reset();

    // CarController only.
    static void enabled(CarController* c);
    static void disabled(CarController* c);

private:
    static std::vector<CarController*>& vehicles();  // every enabled one, in the order enabled
};

}  // namespace tb
