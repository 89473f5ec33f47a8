#include "app/AutopilotDriver.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

Vec3 flatUnit(const Vec3& v, const Vec3& fallback = {0, 0, 1}) {
    const Vec3 f = flat(v);
    const float n = glm::length(f);
    return n > 1e-5f ? f / n : fallback;
}

float sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// A point in the bus's frame: x to the right, z along the nose.
struct Local {
    float x = 0, z = 0;
    float dist() const { return std::sqrt(x * x + z * z); }
    float angle() const { return std::atan2(x, z); }  // radians, right positive
};

Local toLocal(const Vec3& origin, const Vec3& fwd, const Vec3& p) {
    const Vec3 right{fwd.z, 0.0f, -fwd.x};
    const Vec3 d = flat(p - origin);
    return {glm::dot(d, right), glm::dot(d, fwd)};
}

// The steering that puts the rear axle on a circle through the aim point (pure pursuit).
float pursuitSteer(const Local& aim, float wheelbase, float maxSteerRad) {
    const float d = std::max(aim.dist(), 1.0f);
    const float curvature = 2.0f * std::sin(aim.angle()) / d;
    const float wheel = std::atan(wheelbase * curvature);
    return std::clamp(wheel / maxSteerRad, -1.0f, 1.0f);
}

// Whether the point lies inside the circle the rear axle drives at full lock toward its side,
// which no forward drive can reach without first backing up.
bool insideTurningCircle(const Local& p, float radius, float margin) {
    const float cx = sign(p.x) * radius;
    const float dx = p.x - cx;
    return std::sqrt(dx * dx + p.z * p.z) < radius * margin;
}

// The point `look` metres ahead of `p`'s foot on the line from `a` through `b` (carried on past
// `b`, so a bus near the end keeps the line's heading instead of swerving onto the point).
Vec3 aheadOnLine(const Vec3& a, const Vec3& b, const Vec3& p, float look) {
    const Vec3 d = b - a;
    const float len = glm::length(d);
    if (len < 1.0f) return b;
    const Vec3 u = d / len;
    const float s = std::max(0.0f, glm::dot(p - a, u));
    return a + u * (s + look);
}

}  // namespace

void AutopilotDriver::reset() {
    mode_ = Mode::Forward;
    modeTime_ = 0;
    stuckTime_ = 0;
    hadGoal_ = false;
}

AutopilotInput AutopilotDriver::holdStill() const { return {0.0f, 0.0f, 1.0f}; }

AutopilotInput AutopilotDriver::pedalsFor(float wanted, float speed) const {
    AutopilotInput in;
    if (wanted >= 0.0f) {
        if (speed < -0.3f) {  // still rolling back: stop first
            in.brake = 1.0f;
            return in;
        }
        const float err = wanted - speed;
        if (err > 0.0f) in.throttle = std::min(1.0f, 0.2f + 0.5f * err);
        else if (err < -0.5f) in.brake = std::min(1.0f, 0.25f * -err);
        return in;
    }
    if (speed > 0.3f) {  // still rolling forward: stop before backing up
        in.brake = 1.0f;
        return in;
    }
    const float err = -wanted + speed;  // how much faster it should back up (positive)
    if (err > 0.0f) in.throttle = -std::min(1.0f, 0.2f + 0.5f * err);
    else if (err < -0.5f) in.brake = std::min(1.0f, 0.25f * -err);
    return in;
}

AutopilotInput AutopilotDriver::drive(const AutopilotBus& bus, const std::optional<AutopilotGoal>& goal, float dt) {
    if (!goal) {
        hadGoal_ = false;
        mode_ = Mode::Holding;
        return holdStill();
    }
    // A new target starts afresh; the old manoeuvre was for the old one.
    if (!hadGoal_ || glm::length(flat(goal->point - lastGoal_)) > 0.5f) {
        mode_ = Mode::Forward;
        modeTime_ = 0;
        stuckTime_ = 0;
    }
    hadGoal_ = true;
    lastGoal_ = goal->point;

    const Vec3 fwd = flatUnit(bus.forward);
    const Vec3 centre = flat(bus.position);
    const Vec3 rear = centre + fwd * bus.rearAxle;
    const float maxSteer = std::clamp(bus.maxSteerDegrees, 5.0f, 80.0f) * kDeg;
    const float wheelbase = std::max(bus.wheelbase, 0.5f);
    const float radius = wheelbase / std::tan(maxSteer);

    // While the game holds the bus nothing it does counts, so no timer runs either.
    if (bus.canControl) modeTime_ += dt;
    else stuckTime_ = 0;

    // Where to aim: ahead on the line from the previous target (the street it runs along), or
    // the target itself; for the final zone, a point on its axis ahead of the bus, so it comes
    // in straight along the bay.
    const Vec3 point = flat(goal->point);
    const float look = std::max(minLookAhead, lookAheadTime * std::fabs(bus.speed));
    Vec3 aim = point;
    if (goal->from) aim = aheadOnLine(flat(*goal->from), point, centre, look);
    float remaining = glm::length(point - centre);
    if (goal->stopInside && goal->axis) {
        const Vec3 axis = flatUnit(*goal->axis, fwd);
        const float s = glm::dot(centre - point, axis);
        // A run that meets the bay across its axis keeps to its line until close to the bay.
        const Vec3 run = goal->from ? flatUnit(point - flat(*goal->from), axis) : axis;
        const bool alongRun = std::fabs(glm::dot(run, axis)) > std::cos(25.0f * kDeg);
        if (!goal->from || alongRun || remaining < goal->halfLength + 2.0f * radius) {
            const float axisLook = std::max(6.0f, radius * 0.8f);
            float aimS = s - sign(s) * axisLook;
            if (aimS * s < 0.0f) aimS = 0.0f;  // never beyond the centre
            aim = point + axis * aimS;
            remaining = std::fabs(s);
        }
    }

    if (goal->stopInside) {
        if (mode_ == Mode::Holding) return holdStill();
        const Local p = toLocal(centre, fwd, point);
        const float moving = bus.speed < -0.1f ? -1.0f : 1.0f;
        const bool there = glm::length(point - centre) < arriveRadius;
        const bool passed = p.z * moving < 0.0f && std::fabs(p.z) < 3.0f && std::fabs(p.x) < 1.5f;
        // Inside the zone the game takes control when the settling ends: stand still by then.
        const float stopTime = std::fabs(bus.speed) / 4.0f;
        const bool settling = goal->settleLeft && *goal->settleLeft <= stopTime + 0.3f;
        if (there || passed || settling) {
            mode_ = Mode::Holding;
            return holdStill();
        }
    }

    const Local a = toLocal(rear, fwd, aim);
    // Whether the target can be reached going forward is a matter of the target, not of the
    // aim point ahead on the line (which may well lie inside a tight corner's circle).
    const Local target = goal->from && !goal->stopInside ? toLocal(rear, fwd, point) : a;

    // Pulling without moving: something is in the way. Back off a little and try again.
    if (bus.canControl && (mode_ == Mode::Forward || mode_ == Mode::Reverse) && std::fabs(bus.speed) < 0.3f) {
        stuckTime_ += dt;
        if (stuckTime_ > 2.5f) {
            backOffForward_ = mode_ == Mode::Reverse;
            mode_ = Mode::BackOff;
            modeTime_ = 0;
            stuckTime_ = 0;
        }
    } else {
        stuckTime_ = 0;
    }

    const bool behind = target.z < 0.0f && std::fabs(target.angle()) > 110.0f * kDeg && target.dist() < 3.0f * radius;
    switch (mode_) {
        case Mode::Forward:
            if (behind || insideTurningCircle(target, radius, 0.9f)) {
                mode_ = Mode::Reverse;
                modeTime_ = 0;
            }
            break;
        case Mode::Reverse:
            if ((!behind && !insideTurningCircle(target, radius, 1.1f) && target.z > 0.0f) || modeTime_ > 10.0f) {
                mode_ = Mode::Forward;
                modeTime_ = 0;
            }
            break;
        case Mode::BackOff:
            if (modeTime_ > 2.0f) {
                mode_ = Mode::Forward;
                modeTime_ = 0;
            }
            break;
        case Mode::Holding: break;
    }

    if (mode_ == Mode::BackOff) {
        AutopilotInput in = pedalsFor(backOffForward_ ? reverseSpeed : -reverseSpeed, bus.speed);
        in.steer = 0.0f;
        return in;
    }

    if (mode_ == Mode::Reverse) {
        AutopilotInput in = pedalsFor(-reverseSpeed, bus.speed);
        if (target.z < 0.0f) {
            // Backing toward a point behind: steering right swings the tail to the right.
            const Local back{target.x, -target.z};
            in.steer = pursuitSteer(back, wheelbase, maxSteer);
        } else {
            // Three-point turn: full lock away from the point turns the nose toward it.
            in.steer = -sign(target.x);
        }
        return in;
    }

    // Forward.
    float wanted = cruiseSpeed;
    wanted = std::min(wanted, std::max(cornerSpeed, cruiseSpeed * std::cos(a.angle())));
    if (!goal->stopInside && goal->after) {
        const Vec3 in = flatUnit(point - centre, fwd);
        const Vec3 out = flatUnit(flat(*goal->after) - point, in);
        const float turn = std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f)) / kDeg;
        const float t = std::clamp((turn - 15.0f) / 75.0f, 0.0f, 1.0f);
        const float corner = lerp(cruiseSpeed, cornerSpeed, t);
        const float d = std::max(0.0f, glm::length(point - centre) - 5.0f);
        wanted = std::min(wanted, std::sqrt(corner * corner + 2.0f * planningDecel * d));
    }
    if (goal->stopInside) {
        const float left = std::max(0.0f, remaining - 0.5f);
        if (goal->settleLeft) {
            // The game's countdown runs (the zone is touched, the middle not yet reached): get
            // there and stand before it ends, with the peak speed that just makes it.
            const float b = settleBrake;
            const float t = std::max(0.1f, *goal->settleLeft - 0.5f);
            const float disc = b * b * t * t - 2.0f * b * left;
            const float peak = disc > 0.0f ? b * t - std::sqrt(disc) : b * t;
            wanted = std::min({wanted, peak, std::max(0.5f, std::sqrt(2.0f * b * left))});
        } else {
            const float entry = std::max(0.0f, remaining - (goal->halfLength + 8.0f));
            wanted = std::min(wanted, std::sqrt(finalEntrySpeed * finalEntrySpeed + 2.0f * planningDecel * entry));
            wanted = std::min(wanted, std::max(0.8f, std::sqrt(2.0f * 1.5f * left)));
        }
    }
    AutopilotInput in = pedalsFor(wanted, bus.speed);
    in.steer = pursuitSteer(a, wheelbase, maxSteer);
    return in;
}

}  // namespace tb
