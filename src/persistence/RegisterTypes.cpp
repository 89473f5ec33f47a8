/*
 * Registers the persistence component, _AudioManagerF, with the type registry it is given.
 */
#include "persistence/RegisterTypes.hpp"

#include "persistence/_AudioManagerF.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerPersistenceTypes(TypeRegistry& types) { registerType<_AudioManagerF>(types); }

}  // namespace tb
