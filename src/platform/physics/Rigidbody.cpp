/*
 * Passes a body's settings, velocities and forces on to the engine's physics. A setting that takes
 * a new value raises the version and is reported to the physics system, while velocities, forces
 * and impulses go straight to the Bullet body if there is one. Enabling installs the physics if
 * needed; the other paths only look it up and do nothing when it is absent.
 */
#include "platform/physics/Rigidbody.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/scene/Register.hpp"

#include <btBulletDynamicsCommon.h>

namespace tb {
namespace {
btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// Each flag that flips counts as its own change: with two already set, version_ rises by four;
// with all six set, nothing is reported.
void Rigidbody::FreezeAll() {
    for (bool* f : {&freezePositionX_, &freezePositionY_, &freezePositionZ_, &freezeRotationX_, &freezeRotationY_,
                    &freezeRotationZ_})
        write(*f, true);
}

void Rigidbody::UnfreezeAll() {
    for (bool* f : {&freezePositionX_, &freezePositionY_, &freezePositionZ_, &freezeRotationX_, &freezeRotationY_,
                    &freezeRotationZ_})
        write(*f, false);
}

void Rigidbody::changed() {
    ++version_;
    // Without an object there is no engine to reach, but the version has still gone up.
    if (!object()) return;
    if (auto* s = PhysicsSystem::find(object()->engine())) s->bodyChanged(this);
}

btRigidBody* Rigidbody::native() {
    auto* s = object() ? PhysicsSystem::find(object()->engine()) : nullptr;
    return s ? s->nativeBody(this) : nullptr;
}

Vec3 Rigidbody::velocity() const {
    // The cast is needed because native() is not const: it may build the body.
    if (auto* b = const_cast<Rigidbody*>(this)->native()) return vec(b->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // Stored even when a body exists; a kinematic body gets only this copy, and velocity() still
    // reads Bullet.
    pendingVelocity_ = v;
    if (auto* b = native(); b && !isKinematic_) b->setLinearVelocity(bt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* b = const_cast<Rigidbody*>(this)->native()) return vec(b->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    pendingAngularVelocity_ = w;
    if (auto* b = native(); b && !isKinematic_) b->setAngularVelocity(bt(w));
}

void Rigidbody::addForce(const Vec3& force) {
    // Without a Bullet body the force is dropped, not kept for later as a velocity is.
    if (auto* b = native()) b->applyCentralForce(bt(force));
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (auto* b = native()) b->applyCentralImpulse(bt(impulse));
}

void Rigidbody::OnEnable() { PhysicsSystem::of(object()->engine()).bodyEnabled(this); }

void Rigidbody::OnDisable() {
    if (auto* s = PhysicsSystem::find(object()->engine())) s->bodyDisabled(this);
}

Rigidbody::~Rigidbody() {
    if (!object()) return;
    if (auto* s = PhysicsSystem::find(object()->engine())) s->forget(this);
}

TB_REGISTER_TYPE(Rigidbody) {
    t.onePerObject();
    TB_FIELD_AS("mass", mass_);
    TB_FIELD_AS("drag", drag_);
    TB_FIELD_AS("angularDrag", angularDrag_);
    TB_FIELD_AS("useGravity", useGravity_);
    TB_FIELD_AS("isKinematic", isKinematic_);
    TB_FIELD_AS("centerOfMass", centerOfMass_);
    TB_FIELD_AS("freezePositionX", freezePositionX_);
    TB_FIELD_AS("freezePositionY", freezePositionY_);
    TB_FIELD_AS("freezePositionZ", freezePositionZ_);
    TB_FIELD_AS("freezeRotationX", freezeRotationX_);
    TB_FIELD_AS("freezeRotationY", freezeRotationY_);
    TB_FIELD_AS("freezeRotationZ", freezeRotationZ_);
    TB_OP(SetKinematic);
    TB_OP(SetUseGravity);
    TB_OP(FreezeAll);
    TB_OP(UnfreezeAll);
}

}  // namespace tb
