// No camera shows the player the inside of a thing. Along every level's route, driven by the
// careful driver with the chase camera and again with the top view, the camera the game draws
// through (the chase or top camera, the parking camera over the bay, the door camera at a stop)
// never stands inside a drawn shape, its near plane included. And in free mode, with the bus
// standing anywhere along the town's edge (the outer streets, their kerbs, the pavement against
// the hedge) facing any way, neither the chase camera nor the top view ends inside a hill, a
// tree, the hedge or anything else.
#include "support/LevelRun.hpp"
#include "support/SceneGeometry.hpp"

#include "app/HeadlessHost.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/render/Camera.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/DrivingCamera.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kEvery = 10;  // frames between looks

// Where the drawn camera stood inside something, the first time and how often.
struct Sightings {
    int looks = 0;
    int inside = 0;
    std::string first;

    void look(tb::Engine& engine) {
        const tb::Camera* cam = tb::Camera::rendering(engine);
        if (!cam) return;
        ++looks;
        const tb::Vec3 p = cam->transform().position();
        if (const auto what = tbtest::insideDrawnGeometry(engine, p, cam->nearClipPlane)) {
            if (inside++ == 0)
                first = fmt::format("{} at ({:.1f}, {:.1f}, {:.1f}) is inside {}", cam->object()->path(), p.x, p.y, p.z,
                                    *what);
        }
    }
};

struct Case {
    int mode;
    int level;
    bool topView;
};

class CameraAlongTheRoute : public ::testing::TestWithParam<Case> {};

TEST_P(CameraAlongTheRoute, NeverStandsInsideAnything) {
    const Case c = GetParam();
    Sightings seen;
    int frame = 0;
    const tbtest::LevelRunResult run =
        tbtest::runLevel({.mode = c.mode,
                          .level = c.level,
                          .driver = "human",
                          .before = c.topView ? "preset DrivingCamera.mode TopView\n" : ""},
                         [&](tb::Engine& e) {
                             if (++frame % kEvery == 0) seen.look(e);
                         });
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.completed);
    EXPECT_GT(seen.looks, 50);
    EXPECT_EQ(seen.inside, 0) << "first: " << seen.first;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (int mode : {tbtest::kParking, tbtest::kPickDrop})
        for (int level = 0; level < 10; ++level)
            for (bool top : {false, true}) out.push_back({mode, level, top});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraAlongTheRoute, ::testing::ValuesIn(cases()), [](const auto& info) {
    return fmt::format("{}Level{}{}", info.param.mode == tbtest::kParking ? "Parking" : "PickDrop", info.param.level,
                       info.param.topView ? "TopView" : "Chase");
});

// The town's edge in free mode: the bus placed on the outer streets' centre lines, at their
// kerbs and on the pavement up against the hedge, every 15 m all the way round and facing each
// of eight ways, wherever its body fits inside the hedge.
TEST(CameraAtTheTownsEdge, NeverStandsInsideAnything) {
    constexpr float kHedgeInside = 175.2f;  // the hedge's inner face
    constexpr float kHalfLength = 6.0f, kHalfWidth = 1.3f;
    tbtest::LevelGame game;
    game.start("1");
    game.startLevel(tbtest::kFree, 0, 0);
    tb::ScenarioHooks::autopilot()(false);
    tb::Engine& engine = game.engine();
    tb::DrivingCamera* camera = tb::DrivingCamera::current();
    ASSERT_NE(camera, nullptr);

    int placed = 0;
    Sightings seen[2];
    for (int side = 0; side < 4; ++side)
        for (float along = -170; along <= 170; along += 15)
            for (float out : {160.0f, 166.0f, 169.0f, 172.0f})
                for (int h = 0; h < 8; ++h) {
                    // Side 0 is the east edge, then north, west, south.
                    const float a = glm::radians(90.0f * float(side));
                    const tb::Vec3 p{out * std::cos(a) - along * std::sin(a), 1.1f,
                                     out * std::sin(a) + along * std::cos(a)};
                    const float yaw = glm::radians(45.0f * float(h));
                    const tb::Vec3 fwd{std::sin(yaw), 0, std::cos(yaw)}, right{fwd.z, 0, -fwd.x};
                    bool fits = true;
                    for (float sx : {-1.0f, 1.0f})
                        for (float sz : {-1.0f, 1.0f}) {
                            const tb::Vec3 corner = p + fwd * (sz * kHalfLength) + right * (sx * kHalfWidth);
                            fits = fits && std::fabs(corner.x) < kHedgeInside && std::fabs(corner.z) < kHedgeInside;
                        }
                    if (!fits) continue;
                    tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
                    ASSERT_NE(car, nullptr);
                    car->transform().setPosition(p);
                    car->transform().setRotation(glm::angleAxis(yaw, tb::Vec3(0, 1, 0)));
                    ++placed;
                    for (int view = 0; view < 2; ++view) {
                        view == 0 ? camera->SetThirdPerson() : camera->SetTopView();
                        engine.frame(tb::HeadlessHost::kFrame);
                        camera->Snap();
                        seen[view].look(engine);
                    }
                }
    EXPECT_GT(placed, 500);
    EXPECT_EQ(seen[0].inside, 0) << "chase camera, first: " << seen[0].first;
    EXPECT_EQ(seen[1].inside, 0) << "top view, first: " << seen[1].first;
}

}  // namespace
