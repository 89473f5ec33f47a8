#include "platform/vehicle/BusDynamics.hpp"

#include "platform/physics/Raycast.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

constexpr float kIdleEngineSpeed = 0.2f;

// Bullet's stock ray caster stops at the first thing the ray meets, which for a wheel mounted
// inside the body's box can be the bus itself, and for a bus driving through a checkpoint is the
// checkpoint's trigger zone. Wheels stand only on solid bodies that are not the bus.
class WheelRaycaster : public btVehicleRaycaster {
public:
    WheelRaycaster(btDynamicsWorld& world, const btCollisionObject& self) : world_(world), self_(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const RayHit hit = raycastSolid(world_, from, to, &self_);
        // The wheel needs a body to push against; plain collision objects carry none.
        const btRigidBody* body = hit.hit ? btRigidBody::upcast(hit.object) : nullptr;
        if (!body) return nullptr;
        result.m_hitPointInWorld = hit.point;
        result.m_hitNormalInWorld = hit.normal;
        result.m_distFraction = hit.fraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& self_;
};

float approach(float current, float target, float maxDelta) {
    if (current < target) return std::min(current + maxDelta, target);
    return std::max(current - maxDelta, target);
}

// Bullet's vehicle divides by the body's mass; a bus frozen in place (kinematic, no mass) would
// fill the world with infinities. Frozen, the wheels simply rest.
class WheelsAction : public btActionInterface {
public:
    WheelsAction(btRaycastVehicle& vehicle, btRigidBody& chassis) : vehicle_(vehicle), chassis_(chassis) {}
    void updateAction(btCollisionWorld* world, btScalar step) override {
        if (chassis_.getInvMass() > 0 && !chassis_.isStaticOrKinematicObject()) vehicle_.updateAction(world, step);
    }
    void debugDraw(btIDebugDraw*) override {}

private:
    btRaycastVehicle& vehicle_;
    btRigidBody& chassis_;
};

}  // namespace

struct BusDynamics::Impl {
    WheelRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning wheelTuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::unique_ptr<WheelsAction> action;
    Impl(btDynamicsWorld& world, btRigidBody& chassis) : raycaster(world, chassis) {}
};

BusDynamics::BusDynamics(btDynamicsWorld& world, btRigidBody& chassis, const BusTuning& tuning)
    : impl_(std::make_unique<Impl>(world, chassis)), world_(world), chassis_(chassis), tuning_(tuning) {
    if (tuning_.gearTopSpeedKmh.empty()) tuning_.gearTopSpeedKmh.push_back(30.0f);
    auto& t = tuning_;
    auto& wt = impl_->wheelTuning;
    wt.m_suspensionStiffness = t.suspensionStiffness;
    wt.m_suspensionCompression = t.dampingCompression;
    wt.m_suspensionDamping = t.dampingRelaxation;
    wt.m_maxSuspensionTravelCm = t.suspensionTravel * 100.0f;
    wt.m_frictionSlip = t.tyreGrip;
    // Bullet's default caps each wheel at a small car's load.
    wt.m_maxSuspensionForce = t.mass * 9.81f * 2.0f;

    impl_->vehicle = std::make_unique<btRaycastVehicle>(wt, &chassis, &impl_->raycaster);
    auto& v = *impl_->vehicle;
    v.setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION);

    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    const float xs[4] = {-t.halfTrack, t.halfTrack, -t.halfTrack, t.halfTrack};
    const float zs[4] = {t.frontAxleZ, t.frontAxleZ, t.rearAxleZ, t.rearAxleZ};
    for (int i = 0; i < 4; ++i) {
        auto& w = v.addWheel(btVector3(xs[i], t.wheelMountY, zs[i]), down, axle, t.suspensionRestLength, t.wheelRadius,
                             wt, i < 2);
        // Bullet leaves what the wheel's ray found unset until the first world step.
        w.m_raycastInfo.m_isInContact = false;
        w.m_raycastInfo.m_contactPointWS.setZero();
        w.m_rollInfluence = t.rollInfluence;
        w.m_wheelsDampingCompression = t.dampingCompression;
        w.m_wheelsDampingRelaxation = t.dampingRelaxation;
    }
    impl_->action = std::make_unique<WheelsAction>(v, chassis);
    world.addAction(impl_->action.get());
}

BusDynamics::~BusDynamics() { world_.removeAction(impl_->action.get()); }

float BusDynamics::gearTopSpeed(int gear) const {
    if (gear == kReverse) return tuning_.reverseTopSpeedKmh / 3.6f;
    return tuning_.gearTopSpeedKmh[size_t(std::clamp(gear, 1, forwardGearCount()) - 1)] / 3.6f;
}

void BusDynamics::setGear(int gear) {
    gear = leverGear(gear, forwardGearCount());
    if (gear != gear_) shiftTimer_ = tuning_.shiftTime;
    gear_ = gear;
}

void BusDynamics::shiftUp() { setGear(gear_ == kReverse ? 1 : gear_ + 1); }

// With the automatic gearbox the lever is only "drive" and "reverse": the forward gears are the
// gearbox's business, so one press down always backs up, whatever gear it had reached.
void BusDynamics::shiftDown() { setGear(gear_ == 1 || automatic_ ? kReverse : gear_ - 1); }

float BusDynamics::forwardSpeed() const {
    const btVector3 nose = chassis_.getWorldTransform().getBasis().getColumn(2);
    return chassis_.getLinearVelocity().dot(nose);
}

float BusDynamics::steerAngleDegrees() const { return steer_ * tuning_.maxSteerDegrees; }

void BusDynamics::updateSteering(float dt, float wanted, float speed) {
    const bool returning = std::abs(wanted) < std::abs(steer_) || wanted * steer_ < 0.0f;
    float rate = returning ? tuning_.steerReturnRate : tuning_.steerRate;
    const float fade = tuning_.steerAssistFadeKmh > 0.0f ? std::abs(speed) * 3.6f / tuning_.steerAssistFadeKmh : 1.0f;
    if (fade < 1.0f) rate = std::max(rate, rate + (tuning_.lowSpeedSteerRate - rate) * (1.0f - fade));
    steer_ = approach(steer_, wanted, rate * dt);

    // Ackermann: the inner wheel turns more, so both front wheels roll about the same centre.
    auto& v = *impl_->vehicle;
    const float delta = btRadians(steer_ * tuning_.maxSteerDegrees);
    float left = delta, right = delta;
    if (std::abs(delta) > 1e-4f) {
        const float wheelbase = tuning_.frontAxleZ - tuning_.rearAxleZ;
        const float radius = wheelbase / std::tan(std::abs(delta));
        const float inner = std::atan(wheelbase / (radius - tuning_.halfTrack));
        const float outer = std::atan(wheelbase / (radius + tuning_.halfTrack));
        // A positive angle turns the nose toward +X, the right.
        if (delta > 0) {
            right = inner;
            left = outer;
        } else {
            left = -inner;
            right = -outer;
        }
    }
    v.setSteeringValue(left, 0);
    v.setSteeringValue(right, 1);
}

void BusDynamics::updateGearbox(float dt, float throttle) {
    (void)throttle;
    if (shiftTimer_ > 0.0f) {
        shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);
        return;
    }
    if (!automatic_ || gear_ == kReverse) return;
    const float v = forwardSpeed();
    if (gear_ < forwardGearCount() && v >= tuning_.upshiftAt * gearTopSpeed(gear_)) {
        ++gear_;
        shiftTimer_ = tuning_.shiftTime;
    } else if (gear_ > 1 && v < tuning_.downshiftAt * gearTopSpeed(gear_ - 1)) {
        --gear_;
        shiftTimer_ = tuning_.shiftTime;
    }
}

void BusDynamics::fixedStep(float dt) {
    DriveInput in = canControl_ ? input_ : DriveInput{};
    in.throttle = std::clamp(in.throttle, 0.0f, 1.0f);
    in.brake = std::clamp(in.brake, 0.0f, 1.0f);
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);

    const float v = forwardSpeed();
    updateSteering(dt, in.steer, v);
    updateGearbox(dt, in.throttle);

    const auto& t = tuning_;
    const float direction = gear_ == kReverse ? -1.0f : 1.0f;
    const float top = gearTopSpeed(gear_);
    const float ratio = std::max(0.0f, v * direction) / top;  // engine speed as a share of the governor's

    // Pull: constant power across the gears, faded out by the governor near each gear's top speed.
    // Rolling the wrong way (forward while in reverse) the clutch slips and the full pull acts.
    float torque = 1.0f;
    if (ratio > t.governorStart) torque = std::max(0.0f, 1.0f - (ratio - t.governorStart) / (1.0f - t.governorStart));
    const bool pulling = engineRunning_ && in.throttle > 0.0f && in.brake <= 0.0f && !in.handbrake && !shifting();
    const float pull = pulling ? in.throttle * torque * t.enginePower / top * direction : 0.0f;

    rpm01_ = engineRunning_ ? std::clamp(std::max(ratio, kIdleEngineSpeed + 0.15f * in.throttle), 0.0f, 1.0f) : 0.0f;
    load_ = engineRunning_ ? in.throttle * torque : 0.0f;

    // Resistance that can only slow the wheels down goes into the brakes, which Bullet stops at
    // zero speed instead of pushing the bus backwards.
    const float weight = t.mass * 9.81f;
    float frontBrake = in.brake * t.maxBrakeForce * t.frontBrakeShare * 0.5f;
    float rearBrake = in.brake * t.maxBrakeForce * (1.0f - t.frontBrakeShare) * 0.5f;
    if (in.handbrake) rearBrake += t.handbrakeForce * 0.5f;
    const float rolling = t.rollingResistance * weight * 0.25f;
    frontBrake += rolling;
    rearBrake += rolling;
    if (engineRunning_ && !pulling && !shifting()) {
        // The engine drags in gear down to walking pace, where the clutch lets go.
        const float clutch = std::min(1.0f, std::abs(v) / 1.5f);
        // It drags hardest near the governor and still firmly low in the gear, so lifting off
        // slows the bus from town speed to walking pace in a few seconds.
        rearBrake += t.engineBraking * std::clamp(ratio, 0.6f, 1.0f) * clutch * 0.5f;
    }

    auto& veh = *impl_->vehicle;
    for (int i = 0; i < 4; ++i) {
        const bool rear = i >= 2;
        // Bullet ignores a wheel's brake while it has engine force, and vice versa here.
        const float force = rear ? pull * 0.5f : 0.0f;
        veh.applyEngineForce(force, i);
        veh.setBrake(force != 0.0f ? 0.0f : (rear ? rearBrake : frontBrake) * dt, i);
    }
    if (pull != 0.0f) {
        // The pulling rear wheels do not roll-resist through their brakes, so take it off here.
        const float fade = std::clamp(v / 0.5f, -1.0f, 1.0f);
        const btVector3 nose = chassis_.getWorldTransform().getBasis().getColumn(2);
        chassis_.applyCentralForce(-nose * (2.0f * rolling * fade));
    }
    const btVector3 vel = chassis_.getLinearVelocity();
    chassis_.applyCentralForce(-vel * (vel.length() * t.airDrag));
}

int BusDynamics::wheelCount() const { return impl_->vehicle->getNumWheels(); }

bool BusDynamics::wheelOnGround(int i) const { return impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact; }

float BusDynamics::wheelGroundHeight(int i) const {
    return impl_->vehicle->getWheelInfo(i).m_raycastInfo.m_contactPointWS.y();
}

glm::vec3 BusDynamics::wheelPosition(int i) const {
    impl_->vehicle->updateWheelTransform(i, false);
    const btVector3 p = impl_->vehicle->getWheelInfo(i).m_worldTransform.getOrigin();
    return {p.x(), p.y(), p.z()};
}

glm::quat BusDynamics::wheelRotation(int i) const {
    impl_->vehicle->updateWheelTransform(i, false);
    const btQuaternion q = impl_->vehicle->getWheelInfo(i).m_worldTransform.getRotation();
    return {q.w(), q.x(), q.y(), q.z()};
}

}  // namespace tb
