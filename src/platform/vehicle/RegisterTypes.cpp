/*
 * Registers the component types of the vehicle package with the registry the caller passes in.
 */
#include "platform/vehicle/RegisterTypes.hpp"

#include "platform/scene/Register.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/DrivingCamera.hpp"
#include "platform/vehicle/FuelStation.hpp"
#include "platform/vehicle/OnScreenButton.hpp"
#include "platform/vehicle/OnScreenControl.hpp"
#include "platform/vehicle/OnScreenSteeringWheel.hpp"
#include "platform/vehicle/PackCarController.hpp"

namespace tb {

void registerVehicleTypes(TypeRegistry& types) {
    registerType<PackCarController>(types);
    registerType<DrivingCamera>(types);
    registerType<OnScreenButton>(types);
    registerType<CarController>(types);
    registerType<OnScreenSteeringWheel>(types);
    // The abstract base is registered as well; the steering wheel's registration names it as its
    // base, and it carries the onPressed field.
    registerType<OnScreenControl>(types);
    registerType<FuelStation>(types);
}

}  // namespace tb
