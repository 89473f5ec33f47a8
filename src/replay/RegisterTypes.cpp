/*
 * Makes GhostRun known to the type registry it is given.
 */
#include "replay/RegisterTypes.hpp"

#include "platform/scene/Register.hpp"
#include "replay/GhostRun.hpp"

namespace tb {

void registerReplayTypes(TypeRegistry& types) { registerType<GhostRun>(types); }

}  // namespace tb
