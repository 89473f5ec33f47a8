#pragma once
// The component types of platform/paths/, registered by name.
namespace tb {

class TypeRegistry;

void registerPathsTypes(TypeRegistry& types);

}  // namespace tb
