/*
 * Connects the Rigidbody component to the Bullet body that PhysicsSystem holds for it. Velocities,
 * forces and impulses go straight to that body when native() finds one, while the freeze calls
 * only change plain fields. Enabling, disabling and destroying the component are each reported to
 * PhysicsSystem.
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

// Sets flags only, without touching the Bullet body; freezeMask() then returns 63, all six bits.
void Rigidbody::FreezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = true;
    freezeRotationX = freezeRotationY = freezeRotationZ = true;
}

void Rigidbody::UnfreezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = false;
    freezeRotationX = freezeRotationY = freezeRotationZ = false;
}

btRigidBody* Rigidbody::native() {
    auto* s = object() ? PhysicsSystem::find(object()->engine()) : nullptr;
    return s ? s->nativeBody(this) : nullptr;
}

// The const_cast is needed because native() is non-const: it may build the body. Without a body,
// the last velocity set is returned.
Vec3 Rigidbody::velocity() const {
    if (auto* b = const_cast<Rigidbody*>(this)->native()) return vec(b->getLinearVelocity());
    return pendingVelocity_;
}

// The value is stored even when a body exists; a kinematic body's own velocity is left alone.
void Rigidbody::setVelocity(const Vec3& v) {
    pendingVelocity_ = v;
    if (auto* b = native(); b && !isKinematic) b->setLinearVelocity(bt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    if (auto* b = const_cast<Rigidbody*>(this)->native()) return vec(b->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    pendingAngularVelocity_ = w;
    if (auto* b = native(); b && !isKinematic) b->setAngularVelocity(bt(w));
}

// Without a body the force is dropped, not kept for later as a velocity is.
void Rigidbody::addForce(const Vec3& force) {
    if (auto* b = native()) b->applyCentralForce(bt(force));
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (auto* b = native()) b->applyCentralImpulse(bt(impulse));
}

void Rigidbody::OnEnable() { PhysicsSystem::of(object()->engine()).bodyEnabled(this); }

void Rigidbody::OnDisable() {
    if (auto* s = PhysicsSystem::find(object()->engine())) s->bodyDisabled(this);
}

// With no object there is no engine through which to look up the system.
Rigidbody::~Rigidbody() {
    if (!object()) return;
    if (auto* s = PhysicsSystem::find(object()->engine())) s->forget(this);
}

TB_REGISTER_TYPE(Rigidbody) {
    TB_FIELD(mass);
    TB_FIELD(drag);
    TB_FIELD(angularDrag);
    TB_FIELD(useGravity);
    TB_FIELD(isKinematic);
    TB_FIELD(centerOfMass);
    TB_FIELD(freezePositionX);
    TB_FIELD(freezePositionY);
    TB_FIELD(freezePositionZ);
    TB_FIELD(freezeRotationX);
    TB_FIELD(freezeRotationY);
    TB_FIELD(freezeRotationZ);
    TB_OP(SetKinematic);
    TB_OP(SetUseGravity);
    TB_OP(FreezeAll);
    TB_OP(UnfreezeAll);
}

}  // namespace tb
