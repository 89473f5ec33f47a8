/*
 * Passes a collider's life events and field changes on to the engine's physics system, and
 * registers the collider types and their fields by name. Only enabling creates the system when
 * there is none; the other calls look it up and do nothing without it.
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

void Collider::changed() {
    // The count goes up even without an object or a physics system, so version() still shows the
    // change.
    ++version_;
    if (!object()) return;
    if (auto* s = PhysicsSystem::find(object()->engine())) s->colliderChanged(this);
}

void Collider::OnEnable() { PhysicsSystem::of(object()->engine()).colliderEnabled(this); }

void Collider::OnDisable() {
    if (auto* s = PhysicsSystem::find(object()->engine())) s->colliderDisabled(this);
}

Collider::~Collider() {
    if (!object()) return;
    if (auto* s = PhysicsSystem::find(object()->engine())) s->forget(this);
}

const std::string& Collision::tag() const {
    // Shared and static, so the returned reference stays good when there is no object.
    static const std::string none;
    return object ? object->tag : none;
}

TB_REGISTER_TYPE(Collider) {
    TB_FIELD_AS("isTrigger", isTrigger_);
    TB_FIELD_AS("center", center_);
}

TB_REGISTER_TYPE(BoxCollider) {
    t.base("Collider");
    TB_FIELD_AS("size", size_);
}

TB_REGISTER_TYPE(SphereCollider) {
    t.base("Collider");
    TB_FIELD_AS("radius", radius_);
}

TB_REGISTER_TYPE(CapsuleCollider) {
    t.base("Collider");
    TB_FIELD_AS("radius", radius_);
    TB_FIELD_AS("height", height_);
    TB_FIELD_AS("direction", direction_);
}

}  // namespace tb
