/*
 * Adds the pick-and-drop content rule and registers the passenger components, so that one call
 * sets up both the checks and the types.
 */
#include "passengers/RegisterTypes.hpp"

#include "passengers/DropPassenger.hpp"
#include "passengers/PickDropRules.hpp"
#include "passengers/PublicManager.hpp"
#include "passengers/passengerController.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerPassengerTypes(TypeRegistry& types) {
    addPickDropRules();
    registerType<PublicManager>(types);
    registerType<DropPassenger>(types);
    registerType<passengerController>(types);
}

}  // namespace tb
