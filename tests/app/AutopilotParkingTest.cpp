// Every parking level driven by the autopilot, through the parking levels' scenario script
// (tests/scenarios/levels/parking_level.tbs with LEVEL=N, which checks the panel, the stars, the
// reward, the cash, the unlock and the records). Beside the script this watches what a script
// cannot compare.
// Each time the complete panel opens:
// - its time text is the HUD's clock in minutes and seconds, and on the run that records the
//   level's time the stored time is that same text;
// - the level's start event has been sent exactly once for each start of the driving scene;
// - the chosen bus stands straight in the middle of the bay.
// The tightest level is also driven with each of the other buses of the garage.
#include "support/LevelRun.hpp"

#include "gameplay/GamePlayManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "results/GamePanelS.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Run {
    int level;
    int bus;  // the garage's bus, each with its own size and steering
};

class AutopilotParking : public ::testing::TestWithParam<Run> {};

std::string clockText(float seconds) {
    const int m = int(std::floor(seconds / 60));
    const int s = int(std::floor(seconds - 60.0f * float(m)));
    return fmt::format("{}:{:02}", m, s);
}

TEST_P(AutopilotParking, CompletesTheLevelFromTheMissionPanelToTheReward) {
    const int level = GetParam().level;
    const int bus = GetParam().bus;
    const std::string startEvent = "Parking Mode" + std::to_string(level);

    size_t eventsBefore = 0;
    int panels = 0;
    bool shown = false;
    auto watch = [&](tb::Engine& engine) {
        ParkingUI* hud = engine.findObjectOfType<ParkingUI>();
        const bool now = hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
        if (now && !shown) {
            ++panels;
            SCOPED_TRACE(fmt::format("complete panel number {}", panels));
            auto* panel = hud->GameCompletePanel->GetComponent<GamePanelS>();
            ASSERT_TRUE(panel && panel->TXT_Time);
            const std::string text = panel->TXT_Time->text;
            EXPECT_EQ(text, clockText(hud->count)) << "the clock reads " << hud->count << " s";
            EXPECT_GT(hud->count, 0.0f) << "the clock never ran";
            const auto* manager = engine.findObjectOfType<GamePlayManager>();
            const auto* car = tb::VehicleManager::activePlayerVehicle();
            ASSERT_TRUE(manager && car);
            ASSERT_LT(size_t(bus), manager->AllVehicles.size());
            EXPECT_EQ(car->object(), manager->AllVehicles[size_t(bus)]) << "parked another bus";
            // It stands in the bay, straight and in the middle (the bay object sits at the middle
            // of its painted lines).
            const auto* levels = engine.findObjectOfType<LevelManager>();
            ASSERT_TRUE(levels && levels->CurrentLevel && levels->CurrentLevel->Parkingpoint);
            const tb::Transform& bay = levels->CurrentLevel->Parkingpoint->transform();
            const tb::Vec3 off = car->transform().position() - bay.position();
            EXPECT_LT(std::fabs(glm::dot(off, bay.forward())), 1.5f) << "not in the middle of the bay lengthwise";
            EXPECT_LT(std::fabs(glm::dot(off, bay.right())), 0.5f) << "not in the middle of the bay across";
            EXPECT_GT(std::fabs(glm::dot(car->transform().forward(), bay.forward())),
                      std::cos(5.0f * 3.14159265f / 180))
                << "askew in the bay";
            // The first run is of the newest level, so it records its time.
            if (panels == 1) {
                EXPECT_EQ(tb::PrefStore::current().GetString(fmt::format("Level{}Time", level)), text);
            }
            int starts = 0;
            const auto& sent = tb::EngineAnalytics::sent();
            for (size_t i = eventsBefore; i < sent.size(); ++i) {
                if (sent[i].rfind("Parking Mode", 0) != 0) continue;
                EXPECT_EQ(sent[i], startEvent);
                ++starts;
            }
            EXPECT_EQ(starts, panels) << "one start event per start of the level";
        }
        shown = now;
    };

    const tbtest::LevelRunResult run =
        tbtest::runLevel({.mode = tbtest::kParking,
                          .level = level,
                          .firstScene = "Splash",
                          .script = tbtest::levelScenario(tbtest::kParking),
                          .setUp =
                              [&](tb::Game&) {
                                  tb::PrefStore::current().SetInt(Playerprefz::STR_CurrentGun, bus);
                                  eventsBefore = tb::EngineAnalytics::sent().size();
                              }},
                         watch);

    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(panels, 2) << "the level and its replay";
}

// Every level with the first bus; the last and tightest level with every other bus too.
INSTANTIATE_TEST_SUITE_P(Levels, AutopilotParking,
                         ::testing::Values(Run{0, 0}, Run{1, 0}, Run{2, 0}, Run{3, 0}, Run{4, 0}, Run{5, 0}, Run{6, 0},
                                           Run{7, 0}, Run{8, 0}, Run{9, 0}, Run{9, 1}, Run{9, 2}, Run{9, 3}, Run{9, 4},
                                           Run{9, 5}),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return fmt::format("Level{}Bus{}", info.param.level, info.param.bus);
                         });

}  // namespace
