#pragma once
// The component types of replay/, registered by name.
namespace tb {

class TypeRegistry;

void registerReplayTypes(TypeRegistry& types);

}  // namespace tb
