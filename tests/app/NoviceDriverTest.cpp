// Every parking and pick-and-drop level is fair to a newcomer at the keyboard: the beginner
// (`autopilot novice`: steering by keys only, full left, none or full right, each held at least
// 0.15 s, through the game's own key steering; 0.35 s reactions; late braking; wide corners; a
// stop short of every bay and stop before it creeps in) completes it from the mission panel to
// the complete panel with at least a fifth of the tank left, and backs up no more than twice
// on its way into any bay, bus stop or drop point. And the level's fuel lasts a person who takes
// seven minutes over it (a beginner's time) and stabs at the pedals, burning half as hard again as
// the beginner autopilot: that still leaves a fifth of the tank.
#include "support/LevelRun.hpp"

#include "app/Autopilot.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One target of the level as the beginner met it: how often it started backing up on its way
// to it.
struct Target {
    tb::Vec3 point{0, 0, 0};
    bool stop = false;  // a bay, a bus stop or a drop point, where the bus has to stand
    int reverses = 0;
};

struct Result {
    bool completed = false;
    double seconds = 0;
    float fuelLeft = 0;  // share of the tank when the complete panel showed
    float fuelUsed = 0;  // share of the tank, from the start of the level to the complete panel
    std::vector<Target> targets;
    int kerbContacts = 0;
};

Result drive(int mode, int level) {
    Result r;
    bool backing = false;
    float fuelAtStart = -1;
    auto watch = [&](tb::Engine& engine) {
        tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        if (!car) return;
        if (fuelAtStart < 0) fuelAtStart = car->fuelAmount;
        r.kerbContacts = car->kerbContacts;
        if (const auto goal = tb::Autopilot::currentGoal(engine)) {
            if (r.targets.empty() || glm::distance(r.targets.back().point, goal->point) > 0.5f)
                r.targets.push_back({goal->point, goal->stopInside, 0});
            // A manoeuvre is the bus starting to back up, while the player has it.
            const float v = car->forwardSpeed();
            if (!backing && v < -0.3f && car->canControl) {
                backing = true;
                ++r.targets.back().reverses;
            } else if (backing && v > -0.05f) {
                backing = false;
            }
        }
        ParkingUI* hud = ParkingUI::Instance;
        if (!r.completed && hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy()) {
            r.completed = true;
            r.fuelLeft = car->fuelAmount / car->tankCapacity;
            r.fuelUsed = (fuelAtStart - car->fuelAmount) / car->tankCapacity;
        }
    };
    const tbtest::LevelRunResult run = tbtest::runLevel({.mode = mode, .level = level, .driver = "novice"}, watch);
    EXPECT_TRUE(run.error.empty()) << run.error;
    if (run.completed) r.seconds = run.seconds();
    return r;
}

struct Case {
    int mode;
    int level;
};

class NoviceDriver : public ::testing::TestWithParam<Case> {};

TEST_P(NoviceDriver, CompletesTheLevelWithFuelLeftAndFewReversesIntoEachStop) {
    const auto [mode, level] = GetParam();
    const Result novice = drive(mode, level);
    std::string reverses;
    int worst = 0;
    for (const Target& t : novice.targets) {
        reverses += fmt::format(" {}{}", t.stop ? "stop:" : "", t.reverses);
        if (t.stop) worst = std::max(worst, t.reverses);
    }
    const double sevenMinutesLeft = 1.0 - 1.5 * novice.fuelUsed / novice.seconds * 7 * 60;
    std::printf(
        "mode %d level %d: beginner %s in %.1f s, %.0f%% fuel left, %d kerb contacts, reverses per target:%s; seven "
        "minutes end with %.0f%%\n",
        mode, level, novice.completed ? "finished" : "did not finish", novice.seconds, novice.fuelLeft * 100,
        novice.kerbContacts, reverses.c_str(), sevenMinutesLeft * 100);
    ASSERT_TRUE(novice.completed) << "the beginner did not finish";
    EXPECT_GE(novice.fuelLeft, 0.2f);
    EXPECT_GE(sevenMinutesLeft, 0.2);
    EXPECT_LE(worst, 2) << "backed up more than twice on the way into a bay or stop";
}

std::vector<Case> levelsOf(int mode) {
    std::vector<Case> out;
    for (int level = 0; level < 10; ++level) out.push_back({mode, level});
    return out;
}
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return fmt::format("Level{}", info.param.level); }

INSTANTIATE_TEST_SUITE_P(ParkingLevels, NoviceDriver, ::testing::ValuesIn(levelsOf(tbtest::kParking)), caseName);
INSTANTIATE_TEST_SUITE_P(PickDropLevels, NoviceDriver, ::testing::ValuesIn(levelsOf(tbtest::kPickDrop)), caseName);

}  // namespace
