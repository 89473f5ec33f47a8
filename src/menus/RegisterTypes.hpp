#pragma once
// The component types of menus/, registered by name.
namespace tb {

class TypeRegistry;

void registerMenuTypes(TypeRegistry& types);

}  // namespace tb
