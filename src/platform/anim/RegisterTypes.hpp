#pragma once
// The component types of platform/anim/, registered by name.
namespace tb {

class TypeRegistry;

void registerAnimTypes(TypeRegistry& types);

}  // namespace tb
