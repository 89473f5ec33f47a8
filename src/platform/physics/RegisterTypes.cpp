/*
 * Enters the collider types and Rigidbody into the registry the caller passes in, one registerType
 * call per component type.
 */
#include "platform/physics/RegisterTypes.hpp"

#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerPhysicsTypes(TypeRegistry& types) {
    registerType<Collider>(types);
    registerType<BoxCollider>(types);
    registerType<SphereCollider>(types);
    registerType<CapsuleCollider>(types);
    registerType<Rigidbody>(types);
}

}  // namespace tb
