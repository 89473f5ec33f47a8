/*
 * Connects colliders to their engine's physics system and registers their authored fields.
 * Enabling creates the system if there is none yet; lookups, disabling and destruction only use
 * one that already exists.
 */
#include "platform/physics/Collider.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

Rigidbody* Collider::attachedRigidbody() const {
    auto* s = object() ? PhysicsSystem::find(object()->engine()) : nullptr;
    return s ? s->bodyOf(this) : nullptr;
}

const std::string& Collider::tag() const { return object()->tag; }

void Collider::OnEnable() { PhysicsSystem::of(object()->engine()).colliderEnabled(this); }

void Collider::OnDisable() {
    if (auto* s = PhysicsSystem::find(object()->engine())) s->colliderDisabled(this);
}

Collider::~Collider() {
    if (!object()) return;
    // Unlike disabling, this sends no exit messages; it drops the record and pairs that still
    // point at this collider.
    if (auto* s = PhysicsSystem::find(object()->engine())) s->forget(this);
}

const std::string& Collision::tag() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return object ? object->tag : none;
}

TB_REGISTER_TYPE(Collider) {
    TB_FIELD(isTrigger);
    TB_FIELD(center);
}

TB_REGISTER_TYPE(BoxCollider) {
    t.base("Collider");
    TB_FIELD(size);
}

TB_REGISTER_TYPE(SphereCollider) {
    t.base("Collider");
    TB_FIELD(radius);
}

TB_REGISTER_TYPE(CapsuleCollider) {
    t.base("Collider");
    TB_FIELD(radius);
    TB_FIELD(height);
    TB_FIELD(direction);
}

}  // namespace tb
