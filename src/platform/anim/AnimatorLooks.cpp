/*
 * Turns an animator's current state and clock into a pose. animatorPose picks the clock, lookOf
 * settles the look from the state's own field or its name, and posePerLook computes the pose from
 * its arguments alone, with nothing remembered between calls. Repeating looks follow phase, a
 * fraction of the period; one-way looks follow an eased value that stops at 1 when the clip does
 * not loop.
 */
#include "platform/anim/AnimatorLooks.hpp"

#include "platform/anim/Animator.hpp"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

constexpr float kTwoPi = 6.2831853f;

// Eases in and out between 0 and 1: 0.25 gives 0.0625 * 2.5, about 0.156. The clamp is what makes
// one-way looks hold at their end.
float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

std::string lookOf(const AnimatorState& state) {
    if (!state.look.empty()) return state.look;
    const std::string& n = state.name;
    if (n == "pulse" || n == "blink" || n == "selected" || n == "unselected" || n == "spin" || n == "cheer" ||
        n == "bob")
        return n;
    if (n == "open") return "swingOpen";
    if (n == "close") return "swingClose";
    if (n == "walk") return "bob";
    if (n == "claphands") return "clap";
    if (n.rfind("talk", 0) == 0) return "talk";
    if (n == "listen") return "listen";
    return "none";
}

// A look without a branch here, such as "none" or "unselected", gives the identity pose.
AnimPose posePerLook(const std::string& look, float amount, float time, float length, bool loop) {
    AnimPose p;
    // Cycles repeat every clip length, or every second for states without a clip.
    const float period = length > 0 ? length : 1.0f;
    const float phase = std::fmod(time, period) / period;
    // One-way looks run once over the clip (or over half a second without one) and then hold.
    const float once = smooth(loop ? phase : time / (length > 0 ? length : 0.5f));
    if (look == "pulse") {
        p.scale = Vec3(1.0f + 0.08f * amount * (0.5f - 0.5f * std::cos(kTwoPi * phase)));
    } else if (look == "blink") {
        p.alpha = phase < 0.5f ? 1.0f : 0.0f;
    } else if (look == "selected") {
        p.scale = Vec3(1.0f + 0.1f * amount * once);
    } else if (look == "swingOpen") {
        p.eulerDegrees.y = 90.0f * amount * once;
    } else if (look == "swingClose") {
        // Starts at the angle where swingOpen ends, 90 degrees at amount 1, and comes back to 0.
        p.eulerDegrees.y = 90.0f * amount * (1.0f - once);
    } else if (look == "slideOpen") {
        p.offset.x = 0.6f * amount * once;
    } else if (look == "slideClose") {
        p.offset.x = 0.6f * amount * (1.0f - once);
    } else if (look == "bob") {
        p.offset.y = 0.05f * amount * std::fabs(std::sin(kTwoPi * phase));
        p.eulerDegrees.z = 4.0f * amount * std::sin(kTwoPi * phase);
    } else if (look == "cheer") {
        p.offset.y = 0.25f * amount * std::fabs(std::sin(kTwoPi * phase));
    } else if (look == "clap") {
        // The doubled angle and fabs give four small hops per period, against two for bob and
        // cheer.
        p.offset.y = 0.03f * amount * std::fabs(std::sin(2 * kTwoPi * phase));
    } else if (look == "talk") {
        p.eulerDegrees.x = 6.0f * amount * std::sin(2 * kTwoPi * phase);
    } else if (look == "listen") {
        p.eulerDegrees.z = 1.5f * amount * std::sin(kTwoPi * phase);
    } else if (look == "spin") {
        p.eulerDegrees.y = 360.0f * phase;
    }
    return p;
}

AnimPose animatorPose(const Animator& animator) {
    const AnimatorState* s = animator.current();
    if (!s) return {};
    // The total time keeps one-way looks at their end once the clip is done.
    const float t = s->clip.loop || s->clip.length <= 0 ? animator.totalTime() : animator.stateTime();
    // The time of a clip that does not loop stops at its length, where phase is 0, so a repeating
    // look comes to rest there in its starting pose.
    return posePerLook(lookOf(*s), s->lookAmount, t, s->clip.length, s->clip.loop);
}

}  // namespace tb
