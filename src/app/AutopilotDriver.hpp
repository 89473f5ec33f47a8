#pragma once
// The autopilot's driving decisions, apart from any scene: given where the bus is and where it
// should go, which pedals and steering to hold this frame. Autopilot.cpp feeds it from the live
// driving scene; tests feed it by hand.
//
// It drives the way the levels are built: a straight run from each target to the next, kept on
// the line between them (the street) rather than cut across the blocks, slowing before a turn
// that the next target asks for, and for the final target a slow, straight entry that ends with
// the bus standing in the zone before the game takes control. A target it cannot reach going
// forward (inside its turning circle, or close behind it) is reached by backing up; a bus that
// stops moving while it pulls backs off and tries again.
#include "platform/core/Math.hpp"

#include <optional>

namespace tb {

// What the autopilot knows of the bus, in world space.
struct AutopilotBus {
    Vec3 position{0, 0, 0};  // the bus's centre
    Vec3 forward{0, 0, 1};   // its nose direction (only the ground plane is used)
    float speed = 0;         // m/s along the nose; negative while backing up
    bool canControl = true;  // false: the game holds the bus, inputs do nothing
    // Geometry of the steering: the rear axle seen from the centre (along the nose), the
    // wheelbase and the front wheel's full-lock angle.
    float rearAxle = -2.7f;
    float wheelbase = 6.0f;
    float maxSteerDegrees = 36.0f;
};

// Where to go.
struct AutopilotGoal {
    Vec3 point{0, 0, 0};  // centre of the target zone
    // Where the run to it starts (the target before it, or the spawn point), when known: the bus
    // keeps to the line from there to the point. Without it the bus heads straight for the point.
    std::optional<Vec3> from;
    // The final target: stop inside and hold. Otherwise it is a checkpoint to drive through.
    bool stopInside = false;
    // For a final target: the zone's long axis and its half length along it. The bus enters
    // along this axis from whichever end it comes, so it stands straight in a tight bay.
    std::optional<Vec3> axis;
    float halfLength = 0;
    // For a checkpoint: the target that comes after it, when known, to slow for the turn there.
    std::optional<Vec3> after;
    // For a final target: seconds of settling left before the game takes control, while the
    // bus is inside the zone. The bus must stand still by then.
    std::optional<float> settleLeft;
};

struct AutopilotInput {
    float throttle = 0;  // -1..1; below zero backs up
    float steer = 0;     // -1..1, right positive
    float brake = 0;     // 0..1
    bool operator==(const AutopilotInput&) const = default;
};

class AutopilotDriver {
public:
    // Road speeds in m/s and decelerations in m/s^2.
    float cruiseSpeed = 10.0f;
    float cornerSpeed = 3.5f;      // through a checkpoint where the road turns by 90 degrees or more
    float finalEntrySpeed = 3.5f;  // the last metres into the final zone
    float planningDecel = 1.2f;    // how early it slows: gentle, so a bus never skids into a bay
    float reverseSpeed = 2.5f;
    float settleBrake = 2.5f;   // the braking it plans with to stand in the bay before the game takes over
    float arriveRadius = 1.0f;  // the bus centre this close to the final point counts as there
    // How far ahead along the line it aims: shorter keeps it closer to the line, longer steadier.
    float minLookAhead = 6.0f;
    float lookAheadTime = 0.8f;  // seconds of travel added to the look-ahead at speed

    // One frame's decision. `dt` is the game time since the last call (for its timers).
    AutopilotInput drive(const AutopilotBus& bus, const std::optional<AutopilotGoal>& goal, float dt);
    // Forgets manoeuvres and timers (a new run).
    void reset();

    enum class Mode { Forward, Reverse, BackOff, Holding };
    Mode mode() const { return mode_; }

private:
    AutopilotInput holdStill() const;
    AutopilotInput pedalsFor(float wantedSpeed, float speed) const;

    Mode mode_ = Mode::Forward;
    float modeTime_ = 0;           // game seconds in the current mode
    float stuckTime_ = 0;          // game seconds pulling without moving
    bool backOffForward_ = false;  // it got stuck backing up, so it backs off forward
    Vec3 lastGoal_{0, 0, 0};
    bool hadGoal_ = false;
};

}  // namespace tb
