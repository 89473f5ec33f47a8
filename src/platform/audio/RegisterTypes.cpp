/*
 * Adds the content check for "sounds" and registers the two audio component types with the
 * registry it is given.
 */
#include "platform/audio/RegisterTypes.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerAudioTypes(TypeRegistry& types) {
    addContentRule("sounds", checkSoundRecipes);
    registerType<AudioSource>(types);
    registerType<AudioListener>(types);
}

}  // namespace tb
