#include "platform/vehicle/CarController.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "platform/vehicle/VehicleSounds.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

// Below this the bus counts as standing still for changing direction.
constexpr float kStandstill = 0.6f;  // m/s
// Share of the full-load fuel use that an idling engine burns.
constexpr float kIdleFuelShare = 0.05f;
// Slower than this (m/s) the bus noses into things without a knock, and over kerbs slower than
// a brisk walk.
constexpr float kWalkingPace = 1.2f;
constexpr float kKerbWalkingPace = 1.7f;
// A change this big (m) in the height of the ground under a wheel from one step to the next is a
// kerb; a dropped kerb's ramp changes it by far less, even at top speed.
constexpr float kKerbStep = 0.04f;
// A wheel going over a kerb again within this distance (m) rolled since it last did is on the
// same kerb still.
constexpr float kKerbAgain = 1.0f;
// A wheel that moved further than this (m) in one step was placed, not driven.
constexpr float kWheelJump = 1.5f;

float mix(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// The driving feel is authored as one object, `"tuning": {"enginePower": 150000, ...}`; keys left
// out keep their defaults, unknown keys are errors.
template <>
struct FieldCodec<BusTuning> {
    static std::string load(BusTuning& out, const json& j, LoadContext& ctx) {
        if (!j.is_object()) return "expected an object of driving settings, got " + jsonTypeName(j);
        const std::string base = ctx.pointer;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            ctx.pointer = base + "/" + key;
            std::string err = loadOne(out, key, it.value(), ctx);
            if (!err.empty()) ctx.error(err);
        }
        ctx.pointer = base;
        if (out.gearTopSpeedKmh.empty()) ctx.error("tuning: gearTopSpeedKmh needs at least one forward gear");
        for (float v : out.gearTopSpeedKmh)
            if (!(v > 0.0f)) {
                ctx.error("tuning: every gear's top speed must be above 0");
                break;
            }
        if (!(out.reverseTopSpeedKmh > 0.0f)) ctx.error("tuning: reverseTopSpeedKmh must be above 0");
        return {};
    }
    static Value get(const BusTuning&) { return Value(); }
    static std::string set(BusTuning&, const Value& v) { return "driving settings cannot be set from " + v.describe(); }

private:
    static std::string loadOne(BusTuning& t, const std::string& key, const json& v, LoadContext& ctx) {
        struct F {
            const char* name;
            float BusTuning::*member;
        };
        static const F floats[] = {
            {"frontAxleZ", &BusTuning::frontAxleZ},
            {"rearAxleZ", &BusTuning::rearAxleZ},
            {"halfTrack", &BusTuning::halfTrack},
            {"wheelRadius", &BusTuning::wheelRadius},
            {"wheelMountY", &BusTuning::wheelMountY},
            {"suspensionRestLength", &BusTuning::suspensionRestLength},
            {"suspensionTravel", &BusTuning::suspensionTravel},
            {"suspensionStiffness", &BusTuning::suspensionStiffness},
            {"dampingCompression", &BusTuning::dampingCompression},
            {"dampingRelaxation", &BusTuning::dampingRelaxation},
            {"tyreGrip", &BusTuning::tyreGrip},
            {"rollInfluence", &BusTuning::rollInfluence},
            {"maxSteerDegrees", &BusTuning::maxSteerDegrees},
            {"steerRate", &BusTuning::steerRate},
            {"steerReturnRate", &BusTuning::steerReturnRate},
            {"lowSpeedSteerRate", &BusTuning::lowSpeedSteerRate},
            {"steerAssistFadeKmh", &BusTuning::steerAssistFadeKmh},
            {"reverseTopSpeedKmh", &BusTuning::reverseTopSpeedKmh},
            {"enginePower", &BusTuning::enginePower},
            {"governorStart", &BusTuning::governorStart},
            {"upshiftAt", &BusTuning::upshiftAt},
            {"downshiftAt", &BusTuning::downshiftAt},
            {"shiftTime", &BusTuning::shiftTime},
            {"maxBrakeForce", &BusTuning::maxBrakeForce},
            {"frontBrakeShare", &BusTuning::frontBrakeShare},
            {"handbrakeForce", &BusTuning::handbrakeForce},
            {"rollingResistance", &BusTuning::rollingResistance},
            {"engineBraking", &BusTuning::engineBraking},
            {"airDrag", &BusTuning::airDrag},
        };
        for (const F& f : floats)
            if (key == f.name) return FieldCodec<float>::load(t.*f.member, v, ctx);
        if (key == "gearTopSpeedKmh") {
            if (!v.is_array()) return "expected an array of numbers, got " + jsonTypeName(v);
            std::vector<float> speeds;
            for (const auto& e : v) {
                if (!e.is_number()) return "expected an array of numbers, got an element of type " + jsonTypeName(e);
                speeds.push_back(e.get<float>());
            }
            t.gearTopSpeedKmh = std::move(speeds);
            return {};
        }
        if (key == "mass") return "\"mass\" comes from the bus's Rigidbody, not from its tuning";
        return "unknown driving setting \"" + key + "\"";
    }
};

CarController::CarController() = default;

CarController::CarController(const CarController& other)
    : Component(other),
      playerVehicle(other.playerVehicle),
      canControl(other.canControl),
      engineRunning(other.engineRunning),
      automaticGearbox(other.automaticGearbox),
      keyboardAutoReverse(other.keyboardAutoReverse),
      fuelAmount(other.fuelAmount),
      tankCapacity(other.tankCapacity),
      fuelConsumptionRate(other.fuelConsumptionRate),
      engineSound(other.engineSound),
      engineClip(other.engineClip),
      impactClip(other.impactClip),
      impactSlowdown(other.impactSlowdown),
      kerbSlowdown(other.kerbSlowdown),
      idleEngineSoundVolume(other.idleEngineSoundVolume),
      minEngineSoundPitch(other.minEngineSoundPitch),
      maxEngineSoundPitch(other.maxEngineSoundPitch),
      minEngineSoundVolume(other.minEngineSoundVolume),
      maxEngineSoundVolume(other.maxEngineSoundVolume),
      tuning(other.tuning),
      currentGear(other.currentGear),
      pendingGear_(other.gear()) {}

CarController::~CarController() {
    // The wheel model goes before the body it drives (OnDisable has normally done this already).
    dynamics_.reset();
    VehicleManager::disabled(this);
}

// ---- operations

void CarController::StartEngine() { engineRunning = true; }
void CarController::StopEngine() { engineRunning = false; }

void CarController::ShiftUp() {
    if (dynamics_) dynamics_->shiftUp();
    else pendingGear_ = pendingGear_ == BusDynamics::kReverse ? 1 : std::min(pendingGear_ + 1, forwardGearCount());
    currentGear = gear();
}

void CarController::ShiftDown() {
    if (dynamics_) dynamics_->shiftDown();
    else pendingGear_ = pendingGear_ <= 1 || automaticGearbox ? BusDynamics::kReverse : pendingGear_ - 1;
    currentGear = gear();
}

void CarController::SetGear(int g) {
    g = BusDynamics::leverGear(g, forwardGearCount());
    if (dynamics_) dynamics_->setGear(g);
    else pendingGear_ = g;
    currentGear = gear();
}

void CarController::SetCanControl(bool on) { canControl = on; }

void CarController::SetFuel(float amount) { fuelAmount = std::clamp(amount, 0.0f, std::max(0.0f, tankCapacity)); }

void CarController::FillTank() { SetFuel(tankCapacity); }

void CarController::SetFuelConsumptionRate(float rate) { fuelConsumptionRate = std::max(0.0f, rate); }

void CarController::SetEngineSound(float idleVolume, float minPitch, float maxPitch, float minVolume, float maxVolume) {
    idleEngineSoundVolume = idleVolume;
    minEngineSoundPitch = minPitch;
    maxEngineSoundPitch = maxPitch;
    minEngineSoundVolume = minVolume;
    maxEngineSoundVolume = maxVolume;
}

float CarController::addFuel(float amount) {
    const float capacity = std::max(0.0f, tankCapacity);
    const float room = capacity - fuelAmount;
    if (!(amount > 0.0f) || !(room > 0.0f)) return 0.0f;
    // What went in is the amount asked for unless the tank is filled up: worked out from the
    // before and after amounts, rounding would shave a little off every step of a long fill.
    if (amount >= room) {
        fuelAmount = capacity;
        return room;
    }
    fuelAmount += amount;
    return amount;
}

// ---- state

int CarController::gear() const { return dynamics_ ? dynamics_->gear() : pendingGear_; }

int CarController::forwardGearCount() const {
    return dynamics_ ? dynamics_->forwardGearCount() : std::max(1, int(tuning.gearTopSpeedKmh.size()));
}

float CarController::forwardSpeed() const {
    if (dynamics_) return dynamics_->forwardSpeed();
    return 0.0f;
}

float CarController::engineLoad() const { return dynamics_ && engineRunning ? dynamics_->engineLoad() : 0.0f; }

float CarController::engineSpeed01() const { return dynamics_ && engineRunning ? dynamics_->engineSpeed01() : 0.0f; }

bool CarController::isActivePlayerVehicle() const { return VehicleManager::activePlayerVehicle() == this; }

Rigidbody* CarController::body() const { return object() ? object()->GetComponent<Rigidbody>() : nullptr; }

// ---- lifecycle

void CarController::Awake() {
    pendingGear_ = BusDynamics::leverGear(pendingGear_, forwardGearCount());
    currentGear = pendingGear_;
    fuelAmount = std::clamp(fuelAmount, 0.0f, std::max(0.0f, tankCapacity));
    if (!engineSound && !engineClip.empty()) engineSound = makeVehicleSound(object(), "Engine", engineClip, true);
    if (!impactClip.empty()) impactSound_ = makeVehicleSound(object(), "Impact", impactClip, false);
}

void CarController::OnCollisionEnter(const Collision& c) {
    // The ground pushes up; a knock pushes back along the road.
    if (std::abs(c.normal.y) > 0.6f) return;
    const float speed = std::abs(glm::dot(c.relativeVelocity, c.normal));
    if (speed < kWalkingPace) return;  // nudging something at walking pace is no knock
    knock(std::clamp(speed / 8.0f, 0.15f, 1.0f), impactSlowdown);
}

void CarController::knock(float strength, float keep) {
    const double now = Time::time();
    if (now - lastImpactTime_ < 0.4) return;  // one knock, however many contact points it has
    lastImpactTime_ = now;
    ++impacts;
    lastImpact = strength;
    if (impactSound_) {
        impactSound_->volume = 0.4f + 0.6f * lastImpact;
        impactSound_->Play();
    }
    if (Rigidbody* rb = body(); rb && rb->native() && !rb->isKinematic()) {
        btRigidBody* b = rb->native();
        b->setLinearVelocity(b->getLinearVelocity() * std::clamp(keep, 0.0f, 1.0f));
    }
}

// The wheels stand on the ray casts of the last world step: a wheel whose ground rose or fell by
// a kerb's height since the step before went up or down a kerb.
void CarController::feelKerbs() {
    if (!dynamics_) return;
    bool bumped = false;
    for (int i = 0; i < dynamics_->wheelCount() && i < 4; ++i) {
        if (!dynamics_->wheelOnGround(i)) continue;  // in the air: compare with where it lands
        const glm::vec3 p = dynamics_->wheelPosition(i);
        const float h = dynamics_->wheelGroundHeight(i);
        WheelGround& g = wheelGround_[i];
        const float moved = std::hypot(p.x - g.x, p.z - g.z);
        if (g.known && moved < kWheelJump) {
            g.sinceKerb += moved;
            if (std::abs(h - g.height) >= kKerbStep) {
                // A wheel scrubbing along a kerb's edge drops off it and climbs back on as the
                // body sways: that is one kerb, not many.
                if (g.sinceKerb > kKerbAgain) {
                    ++kerbContacts;
                    bumped = true;
                }
                g.sinceKerb = 0;
            }
        }
        g.known = true;
        g.x = p.x;
        g.z = p.z;
        g.height = h;
    }
    const float speed = std::abs(forwardSpeed());
    if (bumped && speed >= kKerbWalkingPace) knock(std::clamp(speed / 16.0f, 0.1f, 0.5f), kerbSlowdown);
}

void CarController::OnEnable() { VehicleManager::enabled(this); }

void CarController::OnDisable() {
    VehicleManager::disabled(this);
    if (dynamics_) pendingGear_ = dynamics_->gear();
    dynamics_.reset();
    builtFor_ = nullptr;
    applied_ = {};
    keySteering_.reset();
    currentSteer = 0.0f;
    for (WheelGround& g : wheelGround_) g = {};
    if (engineSound) engineSound->Stop();
}

void CarController::ensureDynamics() {
    Rigidbody* rb = body();
    btRigidBody* native = rb && rb->isActiveAndEnabled() ? rb->native() : nullptr;
    if (native == builtFor_ && (dynamics_ || !native)) return;
    if (dynamics_) pendingGear_ = dynamics_->gear();
    dynamics_.reset();
    builtFor_ = native;
    for (WheelGround& g : wheelGround_) g = {};
    if (!native) return;
    auto* physics = PhysicsSystem::find(object()->engine());
    if (!physics) return;
    BusTuning t = tuning;
    t.mass = std::max(rb->mass(), 1.0f);
    dynamics_ = std::make_unique<BusDynamics>(physics->world().bullet(), *native, t);
    dynamics_->setGear(pendingGear_);
    dynamics_->setAutomatic(automaticGearbox);
}

float CarController::keySteer(int direction, float dt) {
    keySteering_.sensitivity = VehicleManager::steeringSensitivity();
    return keySteering_.step(direction, forwardSpeed(), dt);
}

DriveInput CarController::gatherInput(float dt) {
    DriveInput in;
    if (!isActivePlayerVehicle() || !canControl) {
        keySteering_.reset();
        return in;
    }
    const float v = forwardSpeed();
    const bool still = std::abs(v) < kStandstill;

    if (auto s = VehicleManager::scriptedInput()) {
        // Scripted throttle below zero means "back up": reverse is selected at a standstill,
        // until then it brakes. Likewise forward out of reverse.
        in.steer = s->steerByKeys ? keySteer(s->steer > 0.0f ? 1 : s->steer < 0.0f ? -1 : 0, dt) : s->steer;
        if (!s->steerByKeys) keySteering_.reset();
        in.brake = s->brake;
        if (s->throttle > 0.0f) {
            if (inReverse()) {
                if (still || v > 0.0f) SetGear(1);
                else in.brake = std::max(in.brake, s->throttle);
            }
            if (!inReverse()) in.throttle = s->throttle;
        } else if (s->throttle < 0.0f) {
            if (!inReverse()) {
                if (still || v < 0.0f) SetGear(BusDynamics::kReverse);
                else in.brake = std::max(in.brake, -s->throttle);
            }
            if (inReverse()) in.throttle = -s->throttle;
        }
        return in;
    }

    // Keyboard and gamepad beside the on-screen controls; the stronger of each wins. The keys
    // and the arrows are directions for the key steering; a stick and the wheel are angles.
    const float vertical = Input::getAxis("Vertical");
    const float up = std::max(0.0f, vertical), down = std::max(0.0f, -vertical);
    const bool space = Input::getKey("Space");
    const bool arrows = VehicleManager::mobileController() == MobileController::TouchButtons;
    const float keys = Input::getAxisKeys("Horizontal") + (arrows ? TouchDrive::steer.get() : 0.0f);
    const int direction = keys > 0.0f ? 1 : keys < 0.0f ? -1 : 0;
    const float stick = Input::getAxisKeys("Horizontal") == 0.0f ? Input::getAxisRaw("Horizontal") : 0.0f;
    const float wheel = arrows ? 0.0f : TouchDrive::steer.get();
    in.steer = std::clamp(keySteer(direction, dt) + stick + wheel, -1.0f, 1.0f);

    float keyGas = up, keyBrake = down;
    if (keyboardAutoReverse) {
        if (!inReverse() && down > 0.0f && still && TouchDrive::gas <= 0.0f) SetGear(BusDynamics::kReverse);
        else if (inReverse() && up > 0.0f && still && TouchDrive::gas <= 0.0f) SetGear(1);
        if (inReverse()) std::swap(keyGas, keyBrake);
    }
    in.throttle = std::clamp(std::max(keyGas, TouchDrive::gas.get()), 0.0f, 1.0f);
    in.brake = std::clamp(std::max({keyBrake, TouchDrive::brake.get(), space ? 1.0f : 0.0f}), 0.0f, 1.0f);
    return in;
}

void CarController::FixedUpdate() {
    ensureDynamics();
    const float dt = Time::fixedDeltaTime();
    feelKerbs();
    if (dynamics_) {
        const DriveInput in = gatherInput(dt);
        dynamics_->setAutomatic(automaticGearbox);
        dynamics_->setCanControl(canControl);
        dynamics_->setEngineRunning(engineRunning);
        dynamics_->setInput(in);
        dynamics_->fixedStep(dt);
        applied_ = canControl ? in : DriveInput{};
    } else {
        applied_ = {};
    }
    burnFuel(dt);
    currentGear = gear();
    currentSpeedKmh = speedKmh();
    currentSteer = dynamics_ ? dynamics_->steer() : 0.0f;
    activePlayerVehicle = isActivePlayerVehicle();
}

void CarController::burnFuel(float dt) {
    if (engineRunning) {
        // What the engine works: the pedal's load, weighed by how fast the engine turns, so a
        // gentle pull at low revs costs far less than flooring it near the governor.
        const float work = engineLoad() * (0.4f + 0.6f * engineSpeed01());
        const float used = std::max(0.0f, fuelConsumptionRate) * mix(kIdleFuelShare, 1.0f, work) * dt;
        fuelAmount = std::max(0.0f, fuelAmount - used);
        if (fuelAmount <= 0.0f) engineRunning = false;  // an empty tank stops the engine
    }
    // The gauge follows every step the engine burns fuel, and keeps hearing about an empty tank.
    const bool report = engineRunning || fuelAmount <= 0.0f;
    if (report && isActivePlayerVehicle() && VehicleManager::showFuel)
        VehicleManager::showFuel(fuelAmount, tankCapacity);
}

void CarController::Update() { updateSound(); }

void CarController::updateSound() {
    if (!engineRunning) {
        enginePitch_ = engineVolume_ = 0.0f;
        if (engineSound && engineSound->isPlaying()) engineSound->Stop();
        return;
    }
    const float rpm = engineSpeed01();
    const float load = engineLoad();
    enginePitch_ = mix(minEngineSoundPitch, maxEngineSoundPitch, rpm);
    engineVolume_ = mix(idleEngineSoundVolume, mix(minEngineSoundVolume, maxEngineSoundVolume, rpm), load);
    if (!engineSound) return;
    engineSound->pitch = enginePitch_;
    engineSound->volume = std::clamp(engineVolume_, 0.0f, 1.0f);
    if (!engineSound->isPlaying() && engineSound->isActiveAndEnabled() && engineSound->clip) {
        engineSound->loop = true;
        engineSound->Play();
    }
}

TB_REGISTER_TYPE(CarController) {
    TB_FIELD(playerVehicle);
    TB_FIELD(canControl);
    TB_FIELD(engineRunning);
    TB_FIELD(automaticGearbox);
    TB_FIELD(keyboardAutoReverse);
    TB_FIELD(fuelAmount);
    TB_FIELD(tankCapacity);
    TB_FIELD(fuelConsumptionRate);
    TB_FIELD(engineSound);
    TB_FIELD(engineClip);
    TB_FIELD(impactClip);
    TB_FIELD(impactSlowdown);
    TB_FIELD(kerbSlowdown);
    TB_FIELD(kerbContacts);
    TB_FIELD(impacts);
    TB_FIELD(lastImpact);
    TB_FIELD(idleEngineSoundVolume);
    TB_FIELD(minEngineSoundPitch);
    TB_FIELD(maxEngineSoundPitch);
    TB_FIELD(minEngineSoundVolume);
    TB_FIELD(maxEngineSoundVolume);
    TB_FIELD(tuning);
    TB_FIELD(currentGear);
    TB_FIELD(currentSpeedKmh);
    TB_FIELD(currentSteer);
    TB_FIELD(activePlayerVehicle);
    TB_OP(StartEngine);
    TB_OP(StopEngine);
    TB_OP(ShiftUp);
    TB_OP(ShiftDown);
    TB_OP(SetGear);
    TB_OP(SetCanControl);
    TB_OP(SetFuel);
    TB_OP(FillTank);
    TB_OP(SetFuelConsumptionRate);
    TB_OP(SetAllEngineSound);
}

}  // namespace tb
