// Town cars give way: a car on its path slows and stands short of the player's bus when the bus is
// in its lane ahead, drives on once the bus has gone, and pays no heed to a bus that is behind it
// or in the other lane. A car that comes up behind a standing car queues behind it.
#include "support/LerpFixture.hpp"

#include "motion/GiveWay.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <cmath>

namespace {

using tbtest::LerpScene;
using json = nlohmann::json;

constexpr float kBusHalfWidth = 1.275f, kCarHalfLength = 2.15f;

struct GiveWayScene : LerpScene {
    // A car at `z` on the road's centre line, driving 100 m along +Z in 10 s.
    static json car(const std::string& name, float z) {
        json o = owner(name, {0, 0, z}, {{0, 0, 100}}, {{"m_lerpTime", 10}, {"m_lookAtNextPoint", true}}, true);
        o["components"].push_back({{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}});
        o["components"].push_back({{"type", "BoxCollider"}, {"center", {0, 0.75, 0}}, {"size", {1.8, 1.5, 4.3}}});
        o["components"].push_back({{"type", "GiveWay"}});
        return o;
    }
    // The player's bus, standing where the case puts it.
    static json bus(tb::Vec3 at, float yaw) {
        return {{"name", "Bus"},
                {"position", {at.x, at.y, at.z}},
                {"rotation", {0, yaw, 0}},
                {"components",
                 {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                  {{"type", "BoxCollider"}, {"center", {0, 1.5, 0}}, {"size", {2.55, 3, 12}}},
                  {{"type", "CarController"}, {"engineRunning", false}}}}};
    }
    GiveWay* way(const std::string& name) const { return obj(name)->GetComponent<GiveWay>(); }
    // At the end of its 100 m.
    bool arrived(const std::string& name, float start) const { return pos(name).z >= start + 100 - 1e-3f; }
    float nose(const std::string& name) const { return pos(name).z + kCarHalfLength; }
};

// Where the bus stands decides whether the car stops for it.
TEST_F(GiveWayScene, ACarStandsShortOfTheBusInItsWayOnlyAndGoesOnWhenItHasGone) {
    struct Case {
        const char* name;
        tb::Vec3 at;
        float yaw;
        bool inTheWay;
    };
    const Case cases[] = {
        {"across the lane ahead", {0, 0, 40}, 90, true},
        {"ahead in the lane, facing the car", {0.5f, 0, 50}, 180, true},
        {"ahead in the lane, going the same way", {0, 0, 50}, 0, true},
        {"in the other lane, coming the other way", {-7, 0, 50}, 180, false},
        {"behind the car", {0, 0, -20}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newScene(json::array({car("Car", 0), bus(c.at, c.yaw)}));
        ASSERT_NE(tb::VehicleManager::activePlayerVehicle(), nullptr);
        // The bus's near edge along the car's line.
        const float near = c.yaw == 90 ? c.at.z - kBusHalfWidth : c.at.z - 6.0f;
        float closest = 1e9f;
        for (int f = 0; f < 64 * 8; ++f) {
            frames(1);
            closest = std::min(closest, near - nose("Car"));
        }
        if (c.inTheWay) {
            EXPECT_TRUE(way("Car")->waiting);
            EXPECT_EQ(way("Car")->pace, 0.0f) << "it stands";
            EXPECT_GT(closest, 1.5f) << "it stops short of the bus, never in it";
            EXPECT_LT(near - nose("Car"), 3.5f) << "and not far short";
            // The bus drives off: the car goes on and finishes its path.
            obj("Bus")->transform().setPosition({60, 0, 200});
            const int more = framesUntil([&] { return arrived("Car", 0); }, 64 * 20);
            EXPECT_FALSE(way("Car")->waiting);
            EXPECT_EQ(way("Car")->pace, 1.0f);
            EXPECT_TRUE(arrived("Car", 0));
            EXPECT_GT(more, 64 * 5) << "the rest of the way, at full speed after a gentle start";
        } else {
            EXPECT_FALSE(way("Car")->waiting);
            EXPECT_EQ(way("Car")->pace, 1.0f);
            const int more = framesUntil([&] { return arrived("Car", 0); }, 64 * 20);
            EXPECT_NEAR(float(64 * 8 + more) / 64.0f, 10.0f, 2.0f / 64.0f) << "its path takes its own 10 s";
        }
    }
}

// Two cars on the same road: the first stands for the bus, the second comes up behind it and
// stands too, short of the first; both go on once the bus has gone.
TEST_F(GiveWayScene, ACarQueuesBehindACarThatStands) {
    newScene(json::array({car("First", 20), car("Second", 0), bus({0, 0, 60}, 90)}));
    float closest = 1e9f;
    for (int f = 0; f < 64 * 8; ++f) {
        frames(1);
        closest = std::min(closest, (pos("First").z - kCarHalfLength) - nose("Second"));
    }
    EXPECT_TRUE(way("First")->waiting);
    EXPECT_TRUE(way("Second")->waiting);
    EXPECT_EQ(way("Second")->pace, 0.0f);
    EXPECT_GT(closest, 1.5f) << "the second car never drives into the first";
    obj("Bus")->transform().setPosition({60, 0, 200});
    framesUntil([&] { return arrived("First", 20) && arrived("Second", 0); }, 64 * 30);
    EXPECT_TRUE(arrived("First", 20));
    EXPECT_TRUE(arrived("Second", 0));
}

// Nothing in its way: a car keeps its path's times to the frame.
TEST_F(GiveWayScene, ACarWithNothingInItsWayKeepsItsTimes) {
    newScene(json::array({car("Car", 0), bus({30, 0, 0}, 0)}));
    const int ran = framesUntil([&] { return arrived("Car", 0); }, 64 * 20);
    EXPECT_NEAR(float(ran) / 64.0f, 10.0f, 2.0f / 64.0f);
    EXPECT_FALSE(way("Car")->waiting);
}

}  // namespace
