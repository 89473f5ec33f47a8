#pragma once
// Colliders: a box, a sphere or a capsule on a scene object, solid or a trigger zone. A collider
// belongs to the body of the nearest Rigidbody on its object or an ancestor; one without a body is
// static (and still follows its transform when something moves it).
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace tb {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
    TB_COMPONENT(Collider)
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};  // in the object's local space

    virtual ColliderShape shape() const = 0;
    // The body this collider belongs to, if any (as of the latest physics step or rebuild).
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;
};

class BoxCollider : public Collider {
    TB_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};
    ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
    TB_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

class CapsuleCollider : public Collider {
    TB_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // the long axis: 0 X, 1 Y, 2 Z
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace tb
