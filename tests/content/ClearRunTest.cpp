// The straight-run check that keeps every level drivable: which colliders of a small street
// count as standing in the way of a bus driving from one target to the next.
#include "gameplay/DrivingSceneRules.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace dr = tb::driving_rules;

namespace {

// A 14 m wide street along +Z from z = 0 to z = 100, with the things a town puts near it.
const char* kStreet = R"([
  {"name": "Floor", "position": [0, -0.5, 50], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "HouseBeside", "position": [12, 5, 50], "components": [{"type": "BoxCollider", "size": [8, 10, 20]}]},
  {"name": "LampOnPavement", "position": [-8.5, 2.5, 30], "components": [{"type": "BoxCollider", "size": [0.3, 5, 0.3]}]},
  {"name": "TruckInTheWay", "position": [1, 1.5, 60], "components": [{"type": "BoxCollider", "size": [2.4, 3, 8]}]},
  {"name": "TurnedBarrier", "position": [-4, 0.6, 80], "rotation": [0, 60, 0],
   "components": [{"type": "BoxCollider", "size": [0.4, 1.2, 8]}]},
  {"name": "BridgeAbove", "position": [0, 7, 20], "components": [{"type": "BoxCollider", "size": [20, 1, 4]}]},
  {"name": "KerbStone", "position": [0, 0.05, 10], "components": [{"type": "BoxCollider", "size": [14, 0.1, 0.3]}]},
  {"name": "Zone", "position": [0, 1.5, 40], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [14, 3, 4]}]},
  {"name": "RollingBall", "position": [0, 0.5, 45], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
  {"name": "Level7", "children": [
    {"name": "CarBesideBay", "position": [2.4, 0.75, 96], "components": [{"type": "BoxCollider", "size": [1.8, 1.5, 4.3]}]}]},
  {"name": "WallPastBay", "position": [0, 1, 104], "components": [{"type": "BoxCollider", "size": [14, 2, 0.5]}]}
])";

struct ClearRun : ::testing::Test {
    tb::Engine engine;
    std::vector<tb::SceneObject*> roots;
    void SetUp() override {
        auto& scene = engine.scratchScene("street");
        roots = tb::buildObjects(engine, scene, nullptr, nlohmann::json::parse(kStreet), "street.json", "", nullptr,
                                 false, false)
                    .roots;
    }
    tb::SceneObject* root(const std::string& name) {
        for (auto* r : roots)
            if (r->name == name) return r;
        return nullptr;
    }
    std::vector<std::string> blockersOf(tb::Vec3 from, tb::Vec3 to, float extra = 0,
                                        std::vector<tb::SceneObject*> skip = {}) {
        const auto obstacles = dr::staticObstacles(roots, skip);
        std::vector<std::string> names;
        for (const auto* o : dr::blockers(obstacles, from, to, extra)) names.push_back(o->object->name);
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(ClearRun, OnlySolidStillCollidersWithinTheBusCorridorAndBodyHeightBlock) {
    struct Case {
        const char* what;
        tb::Vec3 from, to;
        Names expected;
    } cases[] = {
        // Down the middle of the street: the floor, the house, the lamp, the bridge, the kerb stone,
        // the trigger zone and the rolling ball are not in the way; the truck is.
        {"street centre past the truck", {0, 0, 0}, {0, 0, 70}, {"TruckInTheWay"}},
        {"stops short of the truck", {0, 0, 0}, {0, 0, 50}, {}},
        // The left lane clears the truck (1 +- 1.2) but not the lamp at -8.5 once it swerves.
        {"left lane", {-4, 0, 40}, {-4, 0, 70}, {}},
        {"swerve across the pavement", {-4, 0, 20}, {-11, 0, 40}, {"LampOnPavement"}},
        // The turned barrier reaches x = -4 + 4 sin 60 = -0.5 at its end: a run along x = -6 misses
        // its axis-aligned bounds test but meets the turned box itself.
        {"meets the turned barrier", {-7, 0, 74}, {-7, 0, 90}, {"TurnedBarrier"}},
        {"beside the turned barrier", {5, 0, 74}, {5, 0, 90}, {}},
        {"zero-length run", {0, 0, 60}, {0, 0, 60}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(blockersOf(c.from, c.to), c.expected) << c.what;
}

TEST_F(ClearRun, ObjectsOfOtherLevelsAreSkippedAndTheBusNeedsItsLengthPastTheBay) {
    // Into a bay centred at z = 96 beside the car of level 7, with a wall 8 m past the bay's centre.
    const tb::Vec3 from{0, 0, 84}, bay{0, 0, 96};
    EXPECT_EQ(blockersOf(from, bay), Names{"CarBesideBay"}) << "the car of the level itself stands within reach";
    EXPECT_EQ(blockersOf(from, bay, 0, {root("Level7")}), Names{}) << "another level's car is not there";
    EXPECT_EQ(blockersOf(from, bay, dr::kBusHalfLength, {root("Level7")}), Names{})
        << "the bus's nose stops 2 m short of the wall";
    EXPECT_EQ(blockersOf(from, bay, 9.0f, {root("Level7")}), Names{"WallPastBay"});
}

}  // namespace
