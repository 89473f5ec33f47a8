#pragma once
// What a component learns about a solid contact: the other side and where they touch.
#include "platform/core/Math.hpp"

#include <string>

namespace tb {

class Collider;
class Rigidbody;
class SceneObject;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    SceneObject* object = nullptr;   // its object
    Rigidbody* rigidbody = nullptr;  // the body it belongs to, if any
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};            // pointing from the other side toward this one
    Vec3 relativeVelocity{0, 0, 0};  // this side's velocity minus the other's, at the point
    const std::string& tag() const;  // the other object's tag
};

}  // namespace tb
