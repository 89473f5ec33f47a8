#pragma once
// The component types of gameplay/, registered by name.
namespace tb {

class TypeRegistry;

// Also adds the driving scene's check-content rules.
void registerGameplayTypes(TypeRegistry& types);

}  // namespace tb
