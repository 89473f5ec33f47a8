#pragma once
// Walks its object along a path: through the waypoints in order, or backwards, beginning at the
// start point, turned to face where it goes, at a steady speed in game time. It stops on the last
// waypoint of the walk and says so through finished().
//
// - startPoint is the waypoint the walk heads for first. Values past either end are taken as
//   that end, so a reverse walk from the number of waypoints walks the whole path back.
// - The waypoint list is taken from the path container each time a walk starts (an authored
//   list is walked as it is when no container is set). Waypoints are read where they are now on
//   every frame, so a path that moves with the bus is followed as it moves.
// - A walker rides with the path it walks. While walking it is carried along with the path and
//   walks on it at its own speed, so a passenger keeps walking to the door of a bus that is
//   still rolling. And when a walk starts on the path it walked last, it is
//   first put back where it stood on that path, however far the path has moved since. A
//   passenger who boarded the bus at one stop comes out of the same door at the next one.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <cstdint>
#include <vector>

namespace tb {

class PathContainer;

class PathWalker : public Component {
    TB_COMPONENT(PathWalker)
public:
    PathContainer* pathContainer = nullptr;
    int startPoint = 0;
    bool reverse = false;
    std::vector<Transform*> waypoints;  // the waypoints of the current walk
    float speed = 1.5f;                 // metres per second
    float turnSpeed = 540.0f;           // degrees per second; 0 turns at once
    bool moveOnStart = false;           // begin walking when the scene starts

    // Sets the path; the waypoint list follows it at once.
    void SetPathContainer(PathContainer* path);
    // Begins a walk from the start point with the current path, direction and speed.
    void StartMoving();
    // Stops where it is; the walk does not resume by itself.
    void StopMoving();

    bool isMoving() const { return moving_; }
    // The latest walk reached its last waypoint.
    bool finished() const { return finished_; }
    // The waypoint it is heading for (an index into waypoints), or -1 when not walking.
    int targetPoint() const { return moving_ ? targetIndex_ : -1; }

    void Start() override;
    void Update() override;

private:
    Transform* resolve(int index) const;
    void advance();
    void finish();
    void face(const Vec3& direction, float dt);
    void putBackOnPath();
    void carryWithPath();
    void rememberPlaceOnPath();

    std::vector<uint64_t> route_;  // object ids of the waypoints, so a destroyed one is skipped
    int targetIndex_ = 0;
    bool moving_ = false;
    bool finished_ = false;
    // Where the walker stood on its last path, in that path's own space.
    uint64_t ridePath_ = 0;
    Vec3 rideLocal_{0.0f};
    Quat rideRotation_{1, 0, 0, 0};
    // Where that path itself was then.
    Vec3 ridePathPosition_{0.0f};
    Quat ridePathRotation_{1, 0, 0, 0};
};

}  // namespace tb
