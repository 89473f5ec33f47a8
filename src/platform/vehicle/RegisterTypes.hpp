#pragma once
// The component types of platform/vehicle/, registered by name.
namespace tb {

class TypeRegistry;

void registerVehicleTypes(TypeRegistry& types);

}  // namespace tb
