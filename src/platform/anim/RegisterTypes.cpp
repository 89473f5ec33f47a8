/*
 * Adds the Animator and AnimatedPart component types to the registry the caller passes in.
 */
#include "platform/anim/RegisterTypes.hpp"

#include "platform/anim/AnimatedPart.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerAnimTypes(TypeRegistry& types) {
    registerType<Animator>(types);
    registerType<AnimatedPart>(types);
}

}  // namespace tb
