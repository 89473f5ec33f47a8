#pragma once
// The bus's driving model: four ray-cast wheels on a Bullet rigid body, an engine with a governor,
// a gearbox and brakes. Plain class, stepped by whoever owns it once per physics step, before the
// world step. Knows nothing of scene objects; CarController wraps it for the game.
//
// Gears: -1 is reverse, 1..N are the forward gears. There is no neutral on the lever: shifting down
// from first goes straight into reverse and shifting up from reverse goes to first, so the game's
// single "direction" button (one press down, one press up) always flips between driving forward
// and backing up. With the automatic gearbox on (the default) the forward gears also change by
// themselves with engine speed; it never shifts into or out of reverse on its own, and shifting
// down with it on goes straight into reverse from any forward gear.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <memory>
#include <vector>

class btDynamicsWorld;
class btRigidBody;

namespace tb {

struct DriveInput {
    float throttle = 0.0f;  // 0..1
    float brake = 0.0f;     // 0..1
    float steer = 0.0f;     // -1 (full left) .. 1 (full right)
    bool handbrake = false;
};

// Everything that makes the bus feel like a bus. Lengths in metres, forces in newtons, body frame
// with its origin at the centre of mass (+X right, +Y up, +Z forward).
struct BusTuning {
    // The body's own mass; its shape is whatever colliders it has (the scenes give a 12 m bus a
    // 2.55 x 2.9 x 12 m box lifted 0.8 m above the centre of mass, so it sits low).
    float mass = 12000.0f;
    float frontAxleZ = 3.3f;
    float rearAxleZ = -2.7f;
    float halfTrack = 1.05f;
    float wheelRadius = 0.5f;
    float wheelMountY = -0.3f;  // where the suspension meets the body
    float suspensionRestLength = 0.35f;
    float suspensionTravel = 0.25f;
    float suspensionStiffness = 20.0f;  // per unit of body mass, as Bullet counts it
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.0f;
    float tyreGrip = 1.1f;
    // How much of the tyres' side force tips the body; a low value keeps a tall bus upright in a
    // tight turn without making it feel like it is on rails.
    float rollInfluence = 0.25f;

    float maxSteerDegrees = 36.0f;  // the angle of the imaginary middle front wheel at full lock
    float steerRate = 1.6f;         // input units per second toward the wanted steer, at speed
    float steerReturnRate = 2.5f;   // back toward the centre, at speed
    // Power steering: standing and at walking pace the wheels turn this fast (input units per
    // second, toward the wanted steer and back), the assist fading out by steerAssistFadeKmh, so a
    // bus lining up with a bay answers the wheel at once and stops turning when it is let go.
    float lowSpeedSteerRate = 4.0f;
    float steerAssistFadeKmh = 25.0f;

    // Road speed at which the governor cuts the engine, per forward gear, and in reverse.
    std::vector<float> gearTopSpeedKmh{20.0f, 34.0f, 48.0f, 66.0f};
    float reverseTopSpeedKmh = 15.0f;
    float enginePower = 135000.0f;  // W at the wheels; first gear pulls power / its top speed
    float governorStart = 0.85f;    // fraction of a gear's top speed where the pull starts to fade
    float upshiftAt = 0.88f;
    float downshiftAt = 0.5f;  // fraction of the lower gear's top speed
    float shiftTime = 0.3f;    // seconds without pull while the gearbox changes

    float maxBrakeForce = 72000.0f;  // all wheels, full pedal
    float frontBrakeShare = 0.6f;
    float handbrakeForce = 60000.0f;   // rear wheels
    float rollingResistance = 0.012f;  // times weight
    float engineBraking = 26000.0f;    // when coasting in gear at the governed speed
    float airDrag = 3.2f;              // N per (m/s)^2
};

class BusDynamics {
public:
    static constexpr int kReverse = -1;

    // Drives an existing body (its collision shape and mass are the owner's business). Adds the
    // wheels to the world; the destructor takes them out again.
    BusDynamics(btDynamicsWorld& world, btRigidBody& chassis, const BusTuning& tuning = {});
    ~BusDynamics();
    BusDynamics(const BusDynamics&) = delete;
    BusDynamics& operator=(const BusDynamics&) = delete;

    const BusTuning& tuning() const { return tuning_; }

    void setInput(const DriveInput& input) { input_ = input; }
    const DriveInput& input() const { return input_; }

    // Cleared: every input reads as released, the steering goes back to the centre and the bus
    // rolls to a stop on its own resistance.
    void setCanControl(bool on) { canControl_ = on; }
    bool canControl() const { return canControl_; }

    void setEngineRunning(bool on) { engineRunning_ = on; }
    bool engineRunning() const { return engineRunning_; }

    int gear() const { return gear_; }
    int forwardGearCount() const { return int(tuning_.gearTopSpeedKmh.size()); }
    void shiftUp();
    void shiftDown();
    void setGear(int gear);  // clamped to the lever's range
    // The gear the lever holds for `gear`: reverse, or 1 to forwardGears; neutral becomes first.
    static int leverGear(int gear, int forwardGears) {
        gear = std::clamp(gear, kReverse, forwardGears);
        return gear == 0 ? 1 : gear;
    }
    void setAutomatic(bool on) { automatic_ = on; }
    bool automatic() const { return automatic_; }

    // Call once per physics step, before the world steps.
    void fixedStep(float dt);

    // After the world step.
    float forwardSpeed() const;  // m/s along the bus's nose, negative when backing up
    float speedKmh() const { return forwardSpeed() * 3.6f; }
    float steerAngleDegrees() const;        // the middle front wheel's current angle
    float steer() const { return steer_; }  // the same in input units, -1 (full left) .. 1
    // 0 at idle, 1 at the governor.
    float engineSpeed01() const { return rpm01_; }
    // How hard the engine works: 0 idling, 1 full pull at the governor.
    float engineLoad() const { return load_; }
    bool shifting() const { return shiftTimer_ > 0.0f; }

    int wheelCount() const;  // 0 front left, 1 front right, 2 rear left, 3 rear right
    bool wheelOnGround(int i) const;
    // The height of the ground under wheel i where its ray met it on the latest world step
    // (meaningless while the wheel is off the ground).
    float wheelGroundHeight(int i) const;
    glm::vec3 wheelPosition(int i) const;  // world
    glm::quat wheelRotation(int i) const;  // world, including spin and steering

    btRigidBody& chassis() { return chassis_; }

private:
    void updateSteering(float dt, float wanted, float speed);
    void updateGearbox(float dt, float throttle);
    float gearTopSpeed(int gear) const;  // m/s

    struct Impl;
    std::unique_ptr<Impl> impl_;
    btDynamicsWorld& world_;
    btRigidBody& chassis_;
    BusTuning tuning_;
    DriveInput input_;
    bool canControl_ = true;
    bool engineRunning_ = true;
    bool automatic_ = true;
    int gear_ = 1;
    float steer_ = 0.0f;  // current, in input units
    float shiftTimer_ = 0.0f;
    float rpm01_ = 0.0f;
    float load_ = 0.0f;
};

}  // namespace tb
