#pragma once
// The component types of persistence/, registered by name.
namespace tb {

class TypeRegistry;

void registerPersistenceTypes(TypeRegistry& types);

}  // namespace tb
