#pragma once
// Authoring rules of the driving scene "1" and its town "2", checked by `townbus check-content`:
// one bus per garage bus, one fuel rate per level of each mode, the level sets and the order in
// which their checkpoints are revealed, a bay and checkpoints in every level, the start lights'
// three lamps, a clear straight run between consecutive targets of every level, and for a level
// with a route the route's rules and nothing solid in its swept path.
//
// The rules reach the game's components through the type registry by name, so they read the
// scene exactly as the loader built it.
#include "platform/core/Math.hpp"

#include <string>
#include <vector>

namespace tb {

class Engine;
class SceneObject;
struct ContentProblem;
class ContentLibrary;

namespace driving_rules {

inline constexpr int kStartLamps = 3;
// The corridor a bus needs between two targets: its half width plus room to steer, and the height
// band of its body (anything lower than a kerb stone or above the roof is not in the way).
inline constexpr float kRunHalfWidth = 1.7f;
inline constexpr float kRunBottom = 0.15f;
inline constexpr float kRunTop = 3.3f;
// Past the bay's centre the bus still needs half its length.
inline constexpr float kBusHalfLength = 6.0f;
// The route a person drives (a level's LevelRoute): a target this far off it is not on it; a bend
// of this many degrees is a turn; its junction zone stands this near the corner, reaches at least
// this far back along the way in, and the next target lies at most this far past the corner.
inline constexpr float kOnRoute = 4.0f;
inline constexpr float kTurnDegrees = 30.0f;
inline constexpr float kZoneOnCorner = 4.0f;
inline constexpr float kZoneMinReach = 8.0f;
inline constexpr float kNextTargetPast = 30.0f;
inline constexpr float kGateHalfDepth = 2.0f;  // a checkpoint counts as reached this far before its middle
// Nothing solid stands in the route's swept path: this far either side of every leg (half a bus
// and room for a driver's line), and across the inside of every turn on the chord from this far
// before the corner to this far after it (where a 12 m bus cuts in), up to this far before the
// final target (inside the bay the straight run holds the bus to the bay's own width).
inline constexpr float kSweptHalfWidth = 2.1f;
inline constexpr float kCornerCut = 8.0f;
inline constexpr float kBayMouth = 7.0f;
// A turn's painted arrow lies on the road in the lane this far before the corner (along the way
// in, and at most this far to its side), bent the way the route goes.
inline constexpr float kArrowNearest = 4.0f;
inline constexpr float kArrowFarthest = 40.0f;
inline constexpr float kArrowBeside = 4.0f;
// A checkpoint's drawn top stands this high, so the driving camera sees it from 60 m over the
// cars and the bus's own roof.
inline constexpr float kSeenFrom60m = 9.0f;

// A solid collider that never moves, seen from above: an oriented rectangle with a height band.
struct Obstacle {
    SceneObject* object = nullptr;
    Vec2 centre{0, 0};
    Vec2 axis[2]{{1, 0}, {0, 1}};
    Vec2 half{0, 0};
    float bottom = 0, top = 0;
};

// Every solid collider under `roots` that does not belong to a rigid body, skipping the subtrees
// of `skip` (other levels, the buses).
std::vector<Obstacle> staticObstacles(const std::vector<SceneObject*>& roots,
                                      const std::vector<SceneObject*>& skip = {});

// The obstacles that a straight run from `from` to `to` (ground positions) meets, with the run
// extended by `extraAtEnd` metres past `to`.
std::vector<const Obstacle*> blockers(const std::vector<Obstacle>& obstacles, Vec3 from, Vec3 to,
                                      float extraAtEnd = 0.0f, float halfWidth = kRunHalfWidth);

// The obstacles that stand in the swept path of a route (polyline of ground points), each once,
// with the leg or corner where it is met.
struct InThePath {
    const Obstacle* obstacle = nullptr;
    Vec3 from{0}, to{0};
};
std::vector<InThePath> inSweptPath(const std::vector<Obstacle>& obstacles, const std::vector<Vec3>& route);

// A problem placed at an object: its scene file and the JSON pointer of the nearest authored object.
ContentProblem problemAt(const ContentLibrary& lib, const SceneObject* where, std::string reason);

// Runs every rule over the scenes built in `engine` (as ContentLibrary::check leaves them).
void checkDrivingScene(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace driving_rules
}  // namespace tb
