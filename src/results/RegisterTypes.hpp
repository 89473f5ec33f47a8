#pragma once
// The component types of results/, registered by name.
namespace tb {

class TypeRegistry;

void registerResultsTypes(TypeRegistry& types);

}  // namespace tb
