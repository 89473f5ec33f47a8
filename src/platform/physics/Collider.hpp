#pragma once
// Colliders: a box, a sphere or a capsule on a scene object, solid or a trigger zone. A collider
// belongs to the body of the nearest Rigidbody on its object or an ancestor; one without a body is
// static (and still follows its transform when something moves it).
//
// The shape's fields change through their setters (and through content and scripts, which use the
// same fields by name); each change counts in `version()` and tells the physics, so a step looks
// again only at colliders that changed.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <cstdint>

namespace tb {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
    TB_COMPONENT(Collider)
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on) { write(isTrigger_, on); }
    // In the object's local space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c) { write(center_, c); }

    virtual ColliderShape shape() const = 0;
    // The body this collider belongs to, if any (as of the latest physics step or rebuild).
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;

    // Goes up by one whenever a field takes a new value.
    uint64_t version() const { return version_; }
    // Content and scripts wrote a field by name.
    void fieldsWritten() { changed(); }

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

protected:
    template <class V>
    void write(V& field, const V& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    void changed();

private:
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    uint64_t version_ = 0;
};

class BoxCollider : public Collider {
    TB_COMPONENT(BoxCollider)
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s) { write(size_, s); }
    ColliderShape shape() const override { return ColliderShape::Box; }

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
    TB_COMPONENT(SphereCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r) { write(radius_, r); }
    ColliderShape shape() const override { return ColliderShape::Sphere; }

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    TB_COMPONENT(CapsuleCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r) { write(radius_, r); }
    float height() const { return height_; }  // end to end, caps included
    void setHeight(float h) { write(height_, h); }
    int direction() const { return direction_; }  // the long axis: 0 X, 1 Y, 2 Z
    void setDirection(int axis) { write(direction_, axis); }
    ColliderShape shape() const override { return ColliderShape::Capsule; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace tb
