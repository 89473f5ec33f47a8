/*
 * Makes the path components known to the registry, so that scene data can name them.
 */
#include "platform/paths/RegisterTypes.hpp"

#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerPathsTypes(TypeRegistry& types) {
    registerType<PathWalker>(types);
    registerType<PathContainer>(types);
}

}  // namespace tb
