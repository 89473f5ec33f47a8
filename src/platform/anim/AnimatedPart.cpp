#include "platform/anim/AnimatedPart.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_REGISTER_TYPE(AnimatedPart) { TB_FIELD(role); }

namespace {
constexpr float kTwoPi = 6.2831853f;
}

const Animator* AnimatedPart::driver() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Animator* a = t->object()->GetComponent<Animator>()) return a;
    return nullptr;
}

AnimPose AnimatedPart::pose() const {
    const Animator* a = driver();
    const AnimatorState* s = a ? a->current() : nullptr;
    if (!s) return {};
    if (role == "door") {
        // A sliding door: out from the body and back along it while "open" runs, home again
        // on "close"; shut in every other state.
        const float length = s->clip.length > 0 ? s->clip.length : 0.5f;
        const float t = std::clamp(a->stateTime() / length, 0.0f, 1.0f);
        const float eased = t * t * (3 - 2 * t);
        const float open = s->name == "open" ? eased : (s->name == "close" ? 1.0f - eased : 0.0f);
        AnimPose p;
        p.offset = Vec3(0.14f * std::min(1.0f, open * 4.0f), 0.0f, -1.1f * open);
        return p;
    }
    return partPose(role, lookOf(*s), a->totalTime(), s->clip.length);
}

AnimPose partPose(const std::string& role, const std::string& look, float time, float length) {
    AnimPose p;
    const float period = length > 0 ? length : 1.0f;
    const float wave = std::sin(kTwoPi * std::fmod(time, period) / period);
    const bool arm = role == "armL" || role == "armR";
    const bool leg = role == "legL" || role == "legR";
    const float side = (role == "armL" || role == "legL") ? 1.0f : -1.0f;  // left and right in turn
    if (look == "bob") {
        // A stride: each leg opposite the other, each arm opposite its own side's leg.
        if (leg) p.eulerDegrees.x = 28.0f * side * wave;
        if (arm) p.eulerDegrees.x = -24.0f * side * wave;
        if (role == "head") p.eulerDegrees.x = 3.0f * std::fabs(wave);
    } else if (look == "cheer") {
        // Both arms up, waving.
        if (arm) {
            p.eulerDegrees.x = -165.0f;
            p.eulerDegrees.z = side * (12.0f + 10.0f * wave);
        }
    } else if (look == "clap") {
        // Arms out in front, hands meeting and parting.
        if (arm) {
            p.eulerDegrees.x = -75.0f;
            p.eulerDegrees.y = side * (14.0f + 14.0f * wave);
        }
    } else if (look == "talk") {
        // One hand gestures while the head nods.
        if (role == "armR") p.eulerDegrees.x = -50.0f - 25.0f * wave;
        if (role == "head") p.eulerDegrees.x = 8.0f * std::sin(2 * kTwoPi * std::fmod(time, period) / period);
    } else if (look == "listen") {
        // Head tilted to one side, hands still, now and then a nod.
        if (role == "head") {
            p.eulerDegrees.z = 10.0f;
            p.eulerDegrees.x = 5.0f * std::max(0.0f, wave);
        }
        if (arm) p.eulerDegrees.z = side * 4.0f;
    }
    return p;
}

}  // namespace tb
