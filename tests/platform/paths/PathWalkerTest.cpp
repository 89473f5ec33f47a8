/*
 * Drives a walker along a path of waypoints with fixed frames and checks its route, speed, heading
 * and where it ends. The waypoints are child objects of the path, and the path hangs under a
 * holder that some tests move while the figure walks or is hidden. Tests based on the fixture call
 * build() first, then set the walker's fields, call StartMoving and advance the engine. The last
 * test gets the same setup from a scene file instead.
 */
#include "support/TempDir.hpp"

#include "platform/core/Engine.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using tb::Vec3;

namespace {

// With this step 30 frames are half a second, and a walker at 2 m/s covers about 0.033 m in each.
constexpr float kFrame = 1.0f / 60.0f;

struct Walk : ::testing::Test {
    tb::Engine engine;
    tb::SceneObject* holder = nullptr;  // carries the path, like the bus carries its door paths
    tb::PathContainer* path = nullptr;
    tb::SceneObject* figure = nullptr;
    // This and the pointers above stay null until build() runs, so it has to come first in a test.
    tb::PathWalker* walker = nullptr;

    // A path of waypoints at the given local positions under a holder at the origin, and a
    // walker standing at `at`.
    void build(const std::vector<Vec3>& points, Vec3 at = {0, 0, 0}) {
        holder = engine.createObject("Holder");
        auto* p = engine.createObject("Path", holder);
        path = p->AddComponent<tb::PathContainer>();
        for (size_t i = 0; i < points.size(); ++i) {
            // Waypoints count in the order they are created as children, so points[i] becomes
            // waypoint i.
            auto* w = engine.createObject("P" + std::to_string(i), p);
            w->transform().setLocalPosition(points[i]);
        }
        figure = engine.createObject("Figure");
        figure->transform().setPosition(at);
        walker = figure->AddComponent<tb::PathWalker>();
        // Comes after the waypoints exist, as the walker's list is filled by this call.
        walker->SetPathContainer(path);
        walker->speed = 2.0f;
        // A turn speed of 0 means facing the way at once, not never turning.
        walker->turnSpeed = 0.0f;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Runs until the walk ends (or a limit), noting each waypoint headed for, once.
    std::vector<int> walkToEnd(int limit = 3000) {
        std::vector<int> heads;
        for (int i = 0; i < limit && walker->isMoving(); ++i) {
            // Read before the frame moves the walker. A waypoint reached and passed within one
            // frame would be missing from the list, so the waypoints must lie further apart than
            // one step.
            const int t = walker->targetPoint();
            if (heads.empty() || heads.back() != t) heads.push_back(t);
            engine.frame(kFrame);
        }
        return heads;
    }
    Vec3 pos() const { return figure->transform().position(); }
    Vec3 waypoint(int i) const { return path->waypointPosition(i); }
};

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct RouteCase {
    const char* name;
    int startPoint;
    bool reverse;
    std::vector<int> heads;  // waypoints headed for, in order
    int endsOn;
};
struct Routes : Walk, ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routes, WalksTheWaypointsFromTheStartPointInItsDirectionAndStopsOnTheLast) {
    const RouteCase c = GetParam();
    build({{0, 0, 2}, {0, 0, 4}, {2, 0, 4}, {2, 0, 6}});
    // Forward, the start point is the first waypoint headed for. Backward it is too, except that
    // the count itself stands for the last one: 4 starts at 3, while 1 starts at 1. Values out of
    // range are brought to the nearest end, 9 to 3 and -2 to 0.
    walker->startPoint = c.startPoint;
    walker->reverse = c.reverse;
    walker->StartMoving();
    EXPECT_EQ(walkToEnd(), c.heads);
    EXPECT_TRUE(walker->finished());
    EXPECT_FALSE(walker->isMoving());
    expectNear(pos(), waypoint(c.endsOn));
    frames(30);
    expectNear(pos(), waypoint(c.endsOn));  // and stays there
}

INSTANTIATE_TEST_SUITE_P(Paths, Routes,
                         ::testing::Values(RouteCase{"ForwardFromTheFirst", 0, false, {0, 1, 2, 3}, 3},
                                           RouteCase{"ForwardFromTheMiddle", 2, false, {2, 3}, 3},
                                           RouteCase{"BackwardFromTheCount", 4, true, {3, 2, 1, 0}, 0},
                                           RouteCase{"BackwardFromTheMiddle", 1, true, {1, 0}, 0},
                                           RouteCase{"StartPointPastTheEndForward", 9, false, {3}, 3},
                                           RouteCase{"NegativeStartPointBackward", -2, true, {0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Walk, KeepsItsSpeedAcrossWaypointsAndFacesWhereItGoes) {
    // Dense waypoints 0.01 m apart along +X: more than one is passed in every frame.
    std::vector<Vec3> pts;
    // 600 points make 6 m, so the path does not run out in the 2 m walked. Halting at each point
    // would cover only 0.6 m in 60 frames.
    for (int i = 1; i <= 600; ++i) pts.push_back({0.01f * float(i), 0, 0});
    build(pts);
    walker->StartMoving();
    frames(60);
    EXPECT_NEAR(pos().x, 2.0f, 0.02f) << "2 m/s for one second";
    EXPECT_NEAR(figure->transform().forward().x, 1.0f, 1e-4f);
}

TEST_F(Walk, TurnsAtItsTurnSpeed) {
    build({{10, 0, 0}});
    walker->turnSpeed = 90.0f;
    // Nearly standing still, so the target stays straight along +X, 90 degrees from the initial
    // heading of +Z.
    walker->speed = 0.001f;
    walker->StartMoving();
    frames(30);
    Vec3 f = figure->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 45.0f, 1.0f) << "90 deg/s for half a second";
    // Another 90 degrees would overshoot to 135, so this shows that the turn stops at the target.
    frames(60);
    f = figure->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 90.0f, 1e-2f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f) << "stays upright";
}

TEST_F(Walk, FollowsAPathThatMovesWithItsParent) {
    build({{0, 0, 3}, {0, 0, 6}});
    // Must be faster than the holder's 3 m/s, or the walker might never catch up with a waypoint
    // that moves away.
    walker->speed = 5.0f;
    walker->StartMoving();
    // The holder drives off along +X at 3 m/s while the walker is on its way.
    for (int i = 0; i < 600 && walker->isMoving(); ++i) {
        holder->transform().translate({3.0f * kFrame, 0, 0});
        engine.frame(kFrame);
    }
    ASSERT_TRUE(walker->finished());
    EXPECT_GT(holder->transform().position().x, 3.0f);
    // The holder moves 3/60 = 0.05 m a frame, just inside the tolerance.
    expectNear(pos(), waypoint(1), 0.06f);  // within one frame of the holder's movement
}

TEST_F(Walk, ComesBackOutWhereItGotInAfterThePathHasMovedOn) {
    // The passenger's day: walk to the door, get in (hidden), ride to the next stop, get out
    // backwards along the same path, which by now is somewhere else.
    build({{3, 0, 0}, {3, 0, 4}, {1, 0, 4}}, {6, 0, 0});
    walker->StartMoving();
    walkToEnd();
    ASSERT_TRUE(walker->finished());
    figure->SetActive(false);
    // The count with reverse set makes the last waypoint, 2, the first one headed for.
    walker->startPoint = path->waypointCount();
    walker->reverse = true;

    holder->transform().setPosition({200, 0, 50});
    // Turned as well as moved, so carrying over the offset alone would not land on the waypoints.
    holder->transform().setEulerAngles({0, 90, 0});
    frames(5);
    figure->SetActive(true);
    // Puts the figure on its first waypoint at once, before any frame runs. A first walk does not
    // do this; it sets out from where the figure stands.
    walker->StartMoving();
    expectNear(pos(), waypoint(2), 1e-3f);  // at the door, where the bus is now
    const std::vector<int> heads = walkToEnd();
    EXPECT_EQ(heads, (std::vector<int>{2, 1, 0}));
    expectNear(pos(), waypoint(0), 1e-3f);
    EXPECT_GT(glm::distance(pos(), Vec3(6, 0, 0)), 100.0f) << "not back at the first stop";
}

TEST_F(Walk, AFirstWalkJoinsThePathFromWhereTheWalkerStands) {
    build({{0, 0, 10}}, {4, 0, 0});
    walker->StartMoving();
    frames(1);
    // One frame's step of 2/60 m along the straight line from (4, 0, 0) to the waypoint.
    expectNear(pos(), Vec3(4, 0, 0) + glm::normalize(Vec3(-4, 0, 10)) * (2.0f * kFrame), 1e-4f);
}

TEST_F(Walk, StandsStillWhileGameTimeStandsStill) {
    build({{0, 0, 10}});
    walker->StartMoving();
    engine.time().timeScale = 0.0f;
    frames(30);
    expectNear(pos(), {0, 0, 0});
    engine.time().timeScale = 1.0f;
    frames(30);
    // Only the 30 frames after the restart count: half a second at 2 m/s is 1 m.
    EXPECT_NEAR(pos().z, 1.0f, 0.05f);
}

TEST_F(Walk, StopMovingHoldsItWhereItIs) {
    build({{0, 0, 10}});
    walker->StartMoving();
    frames(30);
    walker->StopMoving();
    const Vec3 at = pos();
    frames(30);
    expectNear(pos(), at);
    // Stopping on the way is not the same as finishing; only reaching the end sets that.
    EXPECT_FALSE(walker->finished());
}

TEST_F(Walk, ADestroyedWaypointIsSkippedAndAnEmptyPathEndsAtOnce) {
    build({{0, 0, 2}, {0, 0, 4}, {0, 0, 6}});
    walker->StartMoving();
    // Destruction takes effect at the end of the frame, so one frame has to pass before the walk
    // is followed.
    engine.destroy(path->transform().child(1)->object());
    frames(1);  // gone at the end of this frame
    EXPECT_EQ(walkToEnd(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(walker->finished());
    expectNear(pos(), {0, 0, 6});

    // Builds a second holder, path and figure in the same engine and points the fixture at them.
    // With no waypoints, StartMoving itself finishes the walk without needing a frame.
    build({});
    walker->StartMoving();
    EXPECT_TRUE(walker->finished());
    EXPECT_FALSE(walker->isMoving());
    frames(2);
    expectNear(pos(), {0, 0, 0});
}

TEST_F(Walk, TheWaypointListFollowsThePathItIsGiven) {
    build({{0, 0, 2}, {0, 0, 4}});
    EXPECT_EQ(walker->waypoints.size(), 2u);
    auto* other = engine.createObject("Other");
    auto* otherPath = other->AddComponent<tb::PathContainer>();
    for (int i = 0; i < 3; ++i) engine.createObject("Q" + std::to_string(i), other);
    // Bypasses SetPathContainer, so it is StartMoving that has to refresh the list, from two
    // waypoints to three.
    walker->pathContainer = otherPath;  // set as a field, the way content or a script would
    walker->StartMoving();
    EXPECT_EQ(walker->waypoints.size(), 3u);
}

TEST(PathContent, AWalkerAuthoredInASceneWalksItsPathFromTheStart) {
    tbtest::TempDir dir;
    dir.write("scenes/T.json", R"({"objects": [
      {"name": "Path", "components": [{"type": "PathContainer"}], "children": [
        {"name": "A", "position": [0, 0, 1]}, {"name": "B", "position": [0, 0, 2]}]},
      {"name": "Walker", "components": [
        {"type": "PathWalker", "pathContainer": "@Path", "speed": 3, "moveOnStart": true}]}
    ]})");
    auto lib = std::make_shared<tb::ContentLibrary>(dir.path);
    tb::Engine engine;
    // The source has to be set before loadFirstScene, which looks up "T" in it.
    engine.setSceneSource(lib);
    engine.loadFirstScene("T");
    // One second at 3 m/s is more than the 2 m to the last waypoint, so the walk is over by then.
    for (int i = 0; i < 60; ++i) engine.frame(kFrame);
    auto* w = engine.find("Walker")->GetComponent<tb::PathWalker>();
    EXPECT_TRUE(w->finished());
    EXPECT_NEAR(engine.find("Walker")->transform().position().z, 2.0f, 1e-4f);
}

}  // namespace
