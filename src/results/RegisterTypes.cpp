/*
 * Registers the folder's one component type, GamePanelS, under its name.
 */
#include "results/RegisterTypes.hpp"

#include "platform/scene/Register.hpp"
#include "results/GamePanelS.hpp"

namespace tb {

void registerResultsTypes(TypeRegistry& types) { registerType<GamePanelS>(types); }

}  // namespace tb
