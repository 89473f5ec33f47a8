#pragma once
// The common looks an animator state can have, as a pose the renderers apply on top of the
// object's own transform (3D objects) or rect (UI elements):
//   "pulse"      scale breathes in and out (buttons asking to be pressed)
//   "blink"      shown and hidden in turn
//   "selected"   slightly larger; "unselected" back to normal
//   "swingOpen"  turns 90 degrees about y over the clip; "swingClose" turns back
//   "slideOpen"  moves sideways over the clip; "slideClose" moves back
//   "bob"        walking: small hops and sway; "cheer" bigger hops; "clap" quick small ones
//   "talk"       nods; "listen" sways slightly; "spin" turns about y; "none" nothing
// A state without a look gets one from its name: "pulse"/"blink"/"selected"/"unselected" as
// they are, "open"/"close" swing, "walk" bobs, "cheer", "claphands" claps, "talk1"/"talk2" talk,
// "listen" listens. The limbs of a figure follow its state through AnimatedPart.
#include "platform/core/Math.hpp"

#include <string>

namespace tb {

class Animator;
struct AnimatorState;

struct AnimPose {
    Vec3 offset{0.0f};        // metres (UI: reference pixels)
    Vec3 eulerDegrees{0.0f};  // applied after the object's rotation
    Vec3 scale{1.0f};
    float alpha = 1.0f;
    bool identity() const {
        return offset == Vec3(0.0f) && eulerDegrees == Vec3(0.0f) && scale == Vec3(1.0f) && alpha == 1.0f;
    }
};

std::string lookOf(const AnimatorState& state);
// The pose for the animator's current state. A disabled animator holds the pose it stopped at.
AnimPose animatorPose(const Animator& animator);
AnimPose posePerLook(const std::string& look, float amount, float time, float length, bool loop);

}  // namespace tb
