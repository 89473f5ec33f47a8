// The autopilot's decisions on a simple bicycle-model bus: it reaches targets ahead, to the side,
// behind and inside its turning circle, slows for a turn, comes to a standstill straight in a
// bay, stands when the game is about to take over, and backs off when something blocks it.
#include "app/AutopilotDriver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using tb::AutopilotBus;
using tb::AutopilotDriver;
using tb::AutopilotGoal;
using tb::AutopilotInput;
using tb::Vec3;

// Runs an AutopilotDriver against a small bus model in a closed loop. see() hands the driver the
// current state, drive() answers with steer, throttle and brake, and step() turns that answer into
// motion for the next round. The driver remembers its mode between calls, so a test about a
// sequence keeps one driver throughout, while each table-driven case builds a new bus and driver.
// Some tests run until the bus arrives or rests; others check single answers without moving the
// bus.
constexpr float kDeg = 3.14159265f / 180.0f;

// A bus reduced to its rear axle, heading and speed, with pedals that act like a heavy vehicle's.
struct ToyBus {
    Vec3 rear{0, 0, 0};
    float heading = 0;  // radians, 0 = +Z, positive turns toward +X
    float speed = 0;
    float steer = 0;
    bool blocked = false;  // a wall in front: it cannot move forward
    // Also the source of the geometry and of canControl, which step() reads back. see() refreshes
    // only position, forward and speed, so a test may set canControl here and it stays set.
    AutopilotBus view;

    Vec3 forward() const { return {std::sin(heading), 0, std::cos(heading)}; }
    // rearAxle is a signed offset from the centre along forward, so an axle behind the centre has
    // a negative value and the centre comes out ahead of rear.
    Vec3 centre() const { return rear - forward() * view.rearAxle; }

    const AutopilotBus& see() {
        view.position = centre();
        view.forward = forward();
        view.speed = speed;
        return view;
    }

    void step(const AutopilotInput& in, float dt) {
        if (!view.canControl) {
            // A held bus ignores the input and coasts down by 0.1 m/s each second. Clamping the
            // speed itself makes the last step end at exactly zero instead of swinging past it.
            speed -= std::clamp(speed, -0.1f * dt, 0.1f * dt);
        } else {
            // The wheel follows the request at a limited rate: from straight to a steer of 1 takes
            // 1 / 1.6 = 0.625 s.
            steer += std::clamp(in.steer - steer, -1.6f * dt, 1.6f * dt);
            float accel = in.throttle * 1.5f - 0.1f * (speed > 0 ? 1.0f : speed < 0 ? -1.0f : 0.0f);
            // Braking replaces the throttle. Limiting it to speed / dt stops the bus without
            // reversing it: at 0.05 m/s and dt = 1/60 that is 3, below the full brake's 6, so the
            // speed lands on zero.
            if (in.brake > 0) accel = -std::clamp(speed / dt, -6.0f * in.brake, 6.0f * in.brake);
            speed = std::clamp(speed + accel * dt, -4.0f, 14.0f);
        }
        // Must come before the pose is updated, or the bus would creep into the wall. Reverse
        // speed is left alone so that it can back away.
        if (blocked && speed > 0) speed = 0;
        const float wheel = steer * view.maxSteerDegrees * kDeg;
        // The heading changes only while the bus rolls, on a radius of wheelbase / tan(wheel), and
        // turns the other way in reverse.
        heading += speed * std::tan(wheel) / view.wheelbase * dt;
        rear += forward() * speed * dt;
    }
};

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Runs until the bus centre is within `radius` of the goal (a checkpoint) or time runs out.
float timeToReach(ToyBus& bus, AutopilotDriver& d, const AutopilotGoal& goal, float radius, float limit = 60) {
    const float dt = 1.0f / 60.0f;
    for (float t = 0; t < limit; t += dt) {
        // Checked before driving, so a bus already within the radius returns 0 without moving. On
        // arrival the bus keeps its speed, which callers read afterwards.
        if (flatDistance(bus.centre(), goal.point) < radius) return t;
        bus.step(d.drive(bus.see(), goal, dt), dt);
    }
    // Negative because 0 is a valid arrival time; callers test for >= 0.
    return -1;
}

struct CheckpointCase {
    const char* name;
    Vec3 point;
};

TEST(AutopilotDriver, ReachesCheckpointsWhereverTheyLie) {
    const CheckpointCase cases[] = {
        {"straight ahead", {0, 0, 60}},
        {"far to the right", {40, 0, 30}},
        {"to the left", {-30, 0, 10}},
        {"close behind", {0, 0, -14}},
        {"behind to the right", {6, 0, -10}},
        {"inside the right turning circle", {5, 0, 1}},
        {"inside the left turning circle", {-4, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToyBus bus;
        AutopilotDriver d;
        AutopilotGoal goal;
        goal.point = c.point;
        EXPECT_GE(timeToReach(bus, d, goal, 3.0f), 0.0f);
    }
}

TEST(AutopilotDriver, SlowsForTheTurnThatTheNextTargetAsksFor) {
    auto speedAtCheckpoint = [](Vec3 after) {
        ToyBus bus;
        AutopilotDriver d;
        AutopilotGoal goal;
        goal.point = {0, 0, 120};
        goal.after = after;
        EXPECT_GE(timeToReach(bus, d, goal, 6.0f), 0.0f);
        return bus.speed;
    };
    const float straightOn = speedAtCheckpoint({0, 0, 200});
    const float rightTurn = speedAtCheckpoint({60, 0, 120});
    // From the checkpoint at z = 120 this target lies back down the road, a turn of about 170
    // degrees.
    const float hairpin = speedAtCheckpoint({10, 0, 60});
    EXPECT_GT(straightOn, 8.0f);
    EXPECT_LT(rightTurn, 5.0f);
    EXPECT_LT(hairpin, 5.0f);
}

// Distance from p to the segment a-b on the ground.
float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    // The clamp measures to an end point when p lies beyond the segment. With a = (0,0,0), b =
    // (0,0,80) and p = (5,0,90), t is 7200 / 6400 = 1.125, cut to 1, and the distance is about
    // 11.2. a and b must differ, or this divides zero by zero.
    const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    return flatDistance(p, a + d * t);
}

struct CornerCase {
    const char* name;
    Vec3 corner, end;
};

// Along a street and round the corner into the next one: the bus stays on the carriageway
// (7 m either side of the line through the targets) instead of cutting across the block.
TEST(AutopilotDriver, KeepsToTheStreetRoundACorner) {
    const CornerCase cases[] = {
        {"right turn", {0, 0, 80}, {80, 0, 80}},
        {"left turn", {0, 0, 80}, {-80, 0, 80}},
        {"starting off the line", {6, 0, 80}, {6, 0, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 start{c.corner.x, 0, 0};  // the bus itself starts at the origin
        ToyBus bus;
        AutopilotDriver d;
        AutopilotGoal goal;
        goal.point = c.corner;
        goal.from = start;
        goal.after = c.end;
        const float dt = 1.0f / 60.0f;
        float worst = 0;
        bool turned = false, arrived = false;
        for (float t = 0; t < 90 && !arrived; t += dt) {
            bus.step(d.drive(bus.see(), goal, dt), dt);
            const Vec3 p = bus.centre();
            // The last case starts 6 m off its line, already at the limit checked below, so the
            // bus gets three seconds to close in before deviations count.
            if (t > 3)
                worst =
                    std::max(worst, std::min(segmentDistance(p, start, c.corner), segmentDistance(p, c.corner, c.end)));
            if (!turned && flatDistance(p, c.corner) < 5.0f) {  // the checkpoint's zone is entered
                turned = true;
                // The corner becomes the start of the second run. after is cleared because nothing
                // follows the end point.
                goal.from = c.corner;
                goal.point = c.end;
                goal.after.reset();
            }
            arrived = turned && flatDistance(p, c.end) < 5.0f;
        }
        EXPECT_TRUE(arrived);
        EXPECT_LT(worst, 6.0f);
    }
}

struct BayCase {
    const char* name;
    Vec3 point;
    Vec3 axis;
};

TEST(AutopilotDriver, StopsStraightInsideTheFinalBay) {
    const BayCase cases[] = {
        {"ahead, along the road", {0, 0, 50}, {0, 0, 1}},
        {"ahead, one lane over", {3, 0, 45}, {0, 0, 1}},
        {"axis given the other way round", {-2, 0, 40}, {0, 0, -1}},
        {"square zone to the right", {20, 0, 30}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToyBus bus;
        AutopilotDriver d;
        AutopilotGoal goal;
        goal.point = c.point;
        goal.stopInside = true;
        goal.halfLength = 7.5f;
        // A zero axis in the table means the bay has no direction: goal.axis stays unset and the
        // heading check below is skipped.
        if (glm::length(c.axis) > 0) goal.axis = c.axis;
        const float dt = 1.0f / 60.0f;
        float stillFor = 0;
        for (float t = 0; t < 90 && stillFor < 3; t += dt) {
            bus.step(d.drive(bus.see(), goal, dt), dt);
            // Counts unbroken rest only, so a short halt between forward and reverse does not pass
            // for parking.
            stillFor = std::fabs(bus.speed) < 0.01f ? stillFor + dt : 0;
        }
        EXPECT_GE(stillFor, 3.0f) << "never came to rest";
        EXPECT_LT(flatDistance(bus.centre(), c.point), 2.0f);
        EXPECT_EQ(d.mode(), AutopilotDriver::Mode::Holding);
        if (goal.axis) {
            // The vector is the axis turned a quarter round, so the product is the sine of the
            // angle between bus and bay. The absolute value accepts either direction along the
            // axis.
            const float across = std::fabs(glm::dot(bus.forward(), Vec3(goal.axis->z, 0, -goal.axis->x)));
            EXPECT_LT(across, std::sin(12 * kDeg)) << "stands across the bay";
        }
    }
}

TEST(AutopilotDriver, StandsStillBeforeTheGameTakesOver) {
    ToyBus bus;
    bus.speed = 3.0f;
    AutopilotDriver d;
    AutopilotGoal goal;
    goal.point = {0, 0, 30};
    goal.stopInside = true;
    goal.halfLength = 7.5f;
    EXPECT_EQ(d.drive(bus.see(), goal, 0.016f).brake, 0.0f) << "far from the bay and not settling yet";
    goal.settleLeft = 1.7f;
    EXPECT_EQ(d.drive(bus.see(), goal, 0.016f).brake, 0.0f) << "time enough to roll on";
    goal.settleLeft = 0.9f;
    const AutopilotInput in = d.drive(bus.see(), goal, 0.016f);
    EXPECT_EQ(in.brake, 1.0f);
    EXPECT_EQ(in.throttle, 0.0f);
    // The bay is still 30 m off and the bus still reads 3 m/s, as in the first call that did not
    // brake, so only the driver's remembered hold explains the brake here.
    goal.settleLeft.reset();
    EXPECT_EQ(d.drive(bus.see(), goal, 0.016f).brake, 1.0f) << "keeps standing once held";
}

TEST(AutopilotDriver, WithoutATargetItStands) {
    ToyBus bus;
    AutopilotDriver d;
    const AutopilotInput in = d.drive(bus.see(), std::nullopt, 0.016f);
    EXPECT_EQ(in, (AutopilotInput{0, 0, 1}));
}

TEST(AutopilotDriver, BacksOffWhenBlockedButNotWhileTheGameHoldsTheBus) {
    ToyBus bus;
    bus.blocked = true;
    AutopilotDriver d;
    AutopilotGoal goal;
    goal.point = {0, 0, 80};
    const float dt = 1.0f / 60.0f;

    bus.view.canControl = false;  // waiting for the start lights: not stuck, just held
    // Ten simulated seconds without movement, longer than the 400 frames allowed below for backing
    // off.
    for (int i = 0; i < 600; ++i) bus.step(d.drive(bus.see(), goal, dt), dt);
    EXPECT_EQ(d.mode(), AutopilotDriver::Mode::Forward);

    bus.view.canControl = true;
    bool backedOff = false;
    for (int i = 0; i < 400 && !backedOff; ++i) {
        const AutopilotInput in = d.drive(bus.see(), goal, dt);
        // The mode alone is not enough; the driver must also ask for reverse.
        backedOff = d.mode() == AutopilotDriver::Mode::BackOff && in.throttle < 0;
        bus.step(in, dt);
    }
    EXPECT_TRUE(backedOff);
    bus.blocked = false;
    EXPECT_GE(timeToReach(bus, d, goal, 3.0f), 0.0f) << "drives on once the way is clear";
}

TEST(AutopilotDriver, ANewTargetEndsTheHold) {
    ToyBus bus;
    AutopilotDriver d;
    AutopilotGoal bay;
    bay.point = {0, 0, 0.5f};
    bay.stopInside = true;
    d.drive(bus.see(), bay, 0.016f);
    // Guards the check below: unless the hold has begun, throttle for the next target would prove
    // nothing.
    ASSERT_EQ(d.mode(), AutopilotDriver::Mode::Holding);
    AutopilotGoal next;
    next.point = {0, 0, 50};
    EXPECT_GT(d.drive(bus.see(), next, 0.016f).throttle, 0.0f);
}

}  // namespace
