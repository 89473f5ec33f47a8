#pragma once
// The component types of passengers/, registered by name.
namespace tb {

class TypeRegistry;

void registerPassengerTypes(TypeRegistry& types);

}  // namespace tb
