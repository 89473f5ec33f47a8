#include "platform/physics/Collider.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

Rigidbody* Collider::attachedRigidbody() const {
    auto* s = gameObject() ? PhysicsSystem::find(gameObject()->engine()) : nullptr;
    return s ? s->bodyOf(this) : nullptr;
}

const std::string& Collider::tag() const { return gameObject()->tag; }

void Collider::OnEnable() { PhysicsSystem::of(gameObject()->engine()).colliderEnabled(this); }

void Collider::OnDisable() {
    if (auto* s = PhysicsSystem::find(gameObject()->engine())) s->colliderDisabled(this);
}

Collider::~Collider() {
    if (!gameObject()) return;
    if (auto* s = PhysicsSystem::find(gameObject()->engine())) s->forget(this);
}

const std::string& Collision::tag() const {
    static const std::string none;
    return gameObject ? gameObject->tag : none;
}

TB_REGISTER_TYPE(Collider) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
}

TB_REGISTER_TYPE(BoxCollider) {
    t.base("Collider");
    t.field("size", &BoxCollider::size);
}

TB_REGISTER_TYPE(SphereCollider) {
    t.base("Collider");
    t.field("radius", &SphereCollider::radius);
}

TB_REGISTER_TYPE(CapsuleCollider) {
    t.base("Collider");
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

}  // namespace tb
