#pragma once
// The component types of ads/, registered by name.
namespace tb {

class TypeRegistry;

void registerAdsTypes(TypeRegistry& types);

}  // namespace tb
