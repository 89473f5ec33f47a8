#pragma once
// The component types of platform/physics/, registered by name.
namespace tb {

class TypeRegistry;

void registerPhysicsTypes(TypeRegistry& types);

}  // namespace tb
