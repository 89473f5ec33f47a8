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

void Rigidbody::freezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = true;
    freezeRotationX = freezeRotationY = freezeRotationZ = true;
}

void Rigidbody::unfreezeAll() {
    freezePositionX = freezePositionY = freezePositionZ = false;
    freezeRotationX = freezeRotationY = freezeRotationZ = false;
}

btRigidBody* Rigidbody::native() {
    auto* s = gameObject() ? PhysicsSystem::find(gameObject()->engine()) : nullptr;
    return s ? s->nativeBody(this) : nullptr;
}

Vec3 Rigidbody::velocity() const {
    if (auto* b = const_cast<Rigidbody*>(this)->native()) return vec(b->getLinearVelocity());
    return pendingVelocity_;
}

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

void Rigidbody::addForce(const Vec3& force) {
    if (auto* b = native()) b->applyCentralForce(bt(force));
}

void Rigidbody::addImpulse(const Vec3& impulse) {
    if (auto* b = native()) b->applyCentralImpulse(bt(impulse));
}

void Rigidbody::OnEnable() { PhysicsSystem::of(gameObject()->engine()).bodyEnabled(this); }

void Rigidbody::OnDisable() {
    if (auto* s = PhysicsSystem::find(gameObject()->engine())) s->bodyDisabled(this);
}

Rigidbody::~Rigidbody() {
    if (!gameObject()) return;
    if (auto* s = PhysicsSystem::find(gameObject()->engine())) s->forget(this);
}

TB_REGISTER_TYPE(Rigidbody) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("centerOfMass", &Rigidbody::centerOfMass);
    t.field("freezePositionX", &Rigidbody::freezePositionX);
    t.field("freezePositionY", &Rigidbody::freezePositionY);
    t.field("freezePositionZ", &Rigidbody::freezePositionZ);
    t.field("freezeRotationX", &Rigidbody::freezeRotationX);
    t.field("freezeRotationY", &Rigidbody::freezeRotationY);
    t.field("freezeRotationZ", &Rigidbody::freezeRotationZ);
    t.op("SetKinematic", &Rigidbody::setKinematic);
    t.op("SetUseGravity", &Rigidbody::setUseGravity);
    t.op("FreezeAll", &Rigidbody::freezeAll);
    t.op("UnfreezeAll", &Rigidbody::unfreezeAll);
}

}  // namespace tb
