#pragma once
// The component types of platform/render/, registered by name.
namespace tb {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& types);

}  // namespace tb
