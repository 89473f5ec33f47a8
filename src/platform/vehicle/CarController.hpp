#pragma once
// The bus as the game sees it: a component on a bus object that also carries a Rigidbody (its
// colliders, on the object or its children, make the body). Every physics step it gathers the
// player's inputs, feeds the wheel model (BusDynamics), burns fuel and sets the engine sound.
//
// Inputs, in order of precedence: the scripted input held in VehicleManager (scenario `drive`,
// the autopilot) when this is the active player vehicle; otherwise the keyboard and gamepad axes
// together with the on-screen controls (TouchDrive). Non-player vehicles take no player input.
// With canControl cleared every input reads as released and the bus rolls to a stop.
//
// Steering that only says left, nothing or right (the keys, the on-screen arrows, a script that
// steers by keys) goes through KeySteering, at the player's sensitivity: a tap turns the wheel a
// little, holding on turns it to full lock, letting go brings it back. A stick and the on-screen
// wheel steer directly.
//
// Fuel is in the game's fuel units (the HUD's thresholds are absolute amounts). The engine uses
// fuelConsumptionRate units per second at full load near the governor, less at lower revs, and a
// twentieth of it idling; nothing is burnt while game time stands still (no physics steps run).
// An empty tank stops the engine. StartEngine always turns the key; an engine started on an empty tank dies
// again on the next physics step unless fuel arrives first.
//
// Gears follow BusDynamics: 1..N forward, -1 reverse, shifting down from first selects reverse.
#include "platform/core/Component.hpp"
#include "platform/vehicle/BusDynamics.hpp"
#include "platform/vehicle/KeySteering.hpp"

#include <memory>
#include <string>

namespace tb {

class AudioSource;
class Rigidbody;

class CarController : public Component {
    TB_COMPONENT(CarController)
public:
    CarController();
    CarController(const CarController& other);
    ~CarController() override;

    // ---- authored
    bool playerVehicle = true;  // driven by the player when it is the active player vehicle
    bool canControl = true;
    bool engineRunning = true;  // whether the engine runs; authored as the state at start
    bool automaticGearbox = true;
    // On the keyboard and gamepad, holding the brake at a standstill backs up and holding the gas
    // while backing up stops and drives forward again.
    bool keyboardAutoReverse = true;

    float fuelAmount = 100.0f;
    float tankCapacity = 100.0f;
    float fuelConsumptionRate = 0.5f;  // units per second at full engine load

    // Engine sound: idle volume while the engine idles; pitch and volume rise from their minimum
    // to their maximum with engine speed and load.
    // Left empty, the controller makes a looping source for engineClip under the bus's
    // "All Audio Sources" child.
    AudioSource* engineSound = nullptr;
    std::string engineClip = "engine_loop";
    // Hitting something solid (not the ground) at more than walking pace: a thud from this clip,
    // a short shake of the driving camera and a little speed taken off, so the player knows.
    std::string impactClip = "thud";
    float impactSlowdown = 0.85f;  // share of the speed kept after a knock
    // A wheel going up or down a kerb (a step in the ground under it) faster than walking pace
    // knocks too, more softly: a quieter thud, a smaller shake and this share of the speed kept.
    // At walking pace the bus climbs a kerb and comes off it again without a knock.
    float kerbSlowdown = 0.93f;
    float idleEngineSoundVolume = 0.35f;
    float minEngineSoundPitch = 0.7f;
    float maxEngineSoundPitch = 1.6f;
    float minEngineSoundVolume = 0.45f;
    float maxEngineSoundVolume = 1.0f;

    // The driving feel, read when the wheel model is built (on the first physics step after the
    // bus becomes active). The chassis mass is the Rigidbody's.
    BusTuning tuning;

    // Readouts for scripts and tools, written on every physics step; authoring them does nothing.
    int currentGear = 1;
    float currentSpeedKmh = 0.0f;
    // Where the front wheels point, -1 full left .. 1 full right, whatever steers them; the HUD's
    // wheel and its wheel-angle indicator show it.
    float currentSteer = 0.0f;
    bool activePlayerVehicle = false;  // whether this is the vehicle the player drives

    // ---- operations
    void StartEngine();
    void StopEngine();
    void ShiftUp();
    void ShiftDown();
    void SetGear(int gear);  // -1 reverse, 1..N forward
    void SetCanControl(bool on);
    void SetFuel(float amount);  // clamped to 0..capacity
    void FillTank();
    void SetFuelConsumptionRate(float rate);
    // The engine sound settings in one go: idle volume, minimum and maximum pitch, minimum and
    // maximum volume.
    void SetEngineSound(float idleVolume, float minPitch, float maxPitch, float minVolume, float maxVolume);
    void SetAllEngineSound(float v) { SetEngineSound(v, v, v, v, v); }

    // ---- state
    int gear() const;
    int forwardGearCount() const;
    bool inReverse() const { return gear() == BusDynamics::kReverse; }
    float forwardSpeed() const;  // m/s, negative backing up
    float speedKmh() const { return forwardSpeed() * 3.6f; }
    float engineLoad() const;                             // 0..1
    float engineSpeed01() const;                          // 0 idle .. 1 governor
    float enginePitch() const { return enginePitch_; }    // as last given to the engine sound
    float engineVolume() const { return engineVolume_; }  // likewise
    // What reached the wheel model on the latest physics step (after the can-control flag).
    const DriveInput& appliedInput() const { return applied_; }
    bool isActivePlayerVehicle() const;
    // Puts fuel into the tank, never past its capacity; returns how much actually went in.
    float addFuel(float amount);

    Rigidbody* body() const;
    BusDynamics* dynamics() const { return dynamics_.get(); }  // null until the first step

    // Knocks so far (scripts and tests read it) and the latest one's strength, 0..1.
    int impacts = 0;
    float lastImpact = 0.0f;
    // Every time a wheel has gone up or down a kerb, at any speed.
    int kerbContacts = 0;

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    DriveInput gatherInput(float dt);
    float keySteer(int direction, float dt);
    void ensureDynamics();
    void burnFuel(float dt);
    void feelKerbs();
    // A thud of the given strength (0..1), the camera's shake, and the speed cut to `keep` of it.
    void knock(float strength, float keep);
    void updateSound();

    std::unique_ptr<BusDynamics> dynamics_;
    void* builtFor_ = nullptr;  // the Bullet body the wheel model was built on
    int pendingGear_ = 1;       // the lever before the wheel model exists
    DriveInput applied_;
    KeySteering keySteering_;
    AudioSource* impactSound_ = nullptr;
    double lastImpactTime_ = -10.0;
    // What each wheel stood on at the latest step: where, and how high the ground was there.
    struct WheelGround {
        bool known = false;
        float x = 0, z = 0, height = 0;
        float sinceKerb = 1e9f;  // how far it has rolled since it last went over a kerb
    };
    WheelGround wheelGround_[4];
    float enginePitch_ = 0.0f;
    float engineVolume_ = 0.0f;
};

}  // namespace tb
