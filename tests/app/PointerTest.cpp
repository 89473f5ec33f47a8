// The green pointer over the bus points at the level's current target (a checkpoint, the bay, the
// stop or the drop point) all the way through every level of both modes, whatever the bus does:
// the autopilot drives each level from the mission panel to the complete panel, and on every frame
// the pointer's heading is compared with the direction from the pointer to the target, seen from
// above.
#include "support/LevelRun.hpp"

#include "gameplay/BusArrow.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct LevelOf {
    int mode;  // 0 parking, 2 pick and drop
    int level;
};

class Pointer : public ::testing::TestWithParam<LevelOf> {};

// The angle in degrees, 0 to 180, between two directions seen from above.
float flatAngle(tb::Vec3 a, tb::Vec3 b) {
    a.y = b.y = 0;
    if (glm::length(a) < 1e-4f || glm::length(b) < 1e-4f) return 0;
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

TEST_P(Pointer, PointsAtTheCurrentTargetThroughTheWholeLevel) {
    const auto [mode, level] = GetParam();
    int measured = 0, off = 0, targets = 0;
    float worst = 0;
    const tb::Transform* lastTarget = nullptr;
    std::string worstAt;
    auto watch = [&](tb::Engine&) {
        BusArrow* arrow = BusArrow::instance;
        const tb::CarController* bus = tb::VehicleManager::activePlayerVehicle();
        if (!arrow || !arrow->Target || !bus || !arrow->Target->object()->activeInHierarchy()) return;
        if (arrow->Target != lastTarget) {
            lastTarget = arrow->Target;
            ++targets;
        }
        const tb::Transform& t = arrow->transform();
        tb::Vec3 to = arrow->Target->position() - t.position();
        to.y = 0;
        if (glm::length(to) < 4.0f) return;  // right over the target every heading is as good
        const float angle = flatAngle(t.forward(), to);
        ++measured;
        if (angle > 5.0f) ++off;
        if (angle > worst) {
            worst = angle;
            worstAt = fmt::format("target {} at {:.0f} m", arrow->Target->object()->name, glm::length(to));
        }
    };
    const tbtest::LevelRunResult run = tbtest::runLevel({.mode = mode, .level = level}, watch);
    ASSERT_TRUE(run.completed) << run.error;
    EXPECT_GT(measured, 100) << "the pointer was hardly ever seen with a target";
    EXPECT_GE(targets, 2) << "the level showed its targets one by one";
    EXPECT_LT(worst, 5.0f) << "off by " << worst << " degrees (" << worstAt << "); " << off << " of " << measured
                           << " frames more than 5 degrees off";
}

INSTANTIATE_TEST_SUITE_P(Levels, Pointer,
                         ::testing::Values(LevelOf{0, 0}, LevelOf{0, 1}, LevelOf{0, 2}, LevelOf{0, 3}, LevelOf{0, 4},
                                           LevelOf{0, 5}, LevelOf{0, 6}, LevelOf{0, 7}, LevelOf{0, 8}, LevelOf{0, 9},
                                           LevelOf{2, 0}, LevelOf{2, 1}, LevelOf{2, 2}, LevelOf{2, 3}, LevelOf{2, 4},
                                           LevelOf{2, 5}, LevelOf{2, 6}, LevelOf{2, 7}, LevelOf{2, 8}, LevelOf{2, 9}),
                         [](const ::testing::TestParamInfo<LevelOf>& info) {
                             return fmt::format("{}{}", info.param.mode == 0 ? "Parking" : "PickAndDrop",
                                                info.param.level);
                         });

}  // namespace
