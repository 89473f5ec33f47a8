#pragma once
// A limb or the head of an animated figure. It has no states of its own: it moves with the state
// of the nearest animator above it, in the way its role asks (legs stride and arms swing while
// the figure walks, arms go up to cheer or together to clap, a talker's arm gestures, a
// listener's head tilts). The part's object is its joint: shoulder, hip or neck.
#include "platform/anim/AnimatorLooks.hpp"
#include "platform/core/Component.hpp"

#include <string>

namespace tb {

class AnimatedPart : public Component {
    TB_COMPONENT(AnimatedPart)
public:
    std::string role;  // "armL", "armR", "legL", "legR", "head", or "door" (slides open on "open")

    // The animator whose state this part follows, or null.
    const Animator* driver() const;
    AnimPose pose() const;
};

// The pose of a part in `role` for the look `look` of its figure.
AnimPose partPose(const std::string& role, const std::string& look, float time, float length);

}  // namespace tb
