// Every parking and pick-and-drop level is fair to a person: the careful driver (`autopilot
// human`: along the route, 0.3 s reactions, a wheel turned at a limited rate, late braking)
// completes it from the mission panel to the complete panel with at least a fifth of the tank
// left, within three times the standard autopilot's time, without once going over a kerb (the
// bus's own count of its wheels going up or down one; the marked entrances are dropped kerbs) and
// without a wheel ever leaving the streets, the marked entrances and the car park. In
// pick-and-drop it pulls in at the stop, waits for the boarding, drives on to the drop point and
// waits there while four get off. And the level's fuel lasts a slower driver: twice the standard
// autopilot's time, burning at the harder rate of the two drivers, still leaves a fifth of the
// tank.
#include "support/LevelRun.hpp"

#include "gameplay/LevelRoute.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/vehicle/BusDynamics.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Result {
    bool completed = false;
    double seconds = 0;    // game time from the hand-over to the complete panel
    float fuelLeft = 0;    // share of the tank
    float fuelUsed = 0;    // share of the tank, from the start of the level to the complete panel
    int kerbContacts = 0;  // the bus's wheels going up or down a kerb
    std::string kerbAt;    // the first of them
    int offStreets = 0;    // a wheel going over onto ground that is not for driving
    std::string where;     // the first of them
};

Result drive(int mode, int level, const char* profile) {
    Result r;
    float fuelAtStart = -1;
    bool wasOff[4] = {false, false, false, false};
    auto watch = [&](tb::Engine&) {
        tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        if (!car) return;
        if (fuelAtStart < 0) fuelAtStart = car->fuelAmount;
        if (car->kerbContacts > r.kerbContacts) {
            if (r.kerbAt.empty())
                r.kerbAt = fmt::format("bus at ({:.1f}, {:.1f})", car->transform().position().x,
                                       car->transform().position().z);
            r.kerbContacts = car->kerbContacts;
        }
        if (const auto* map = StreetMap::find(); map && car->dynamics()) {
            for (int w = 0; w < car->dynamics()->wheelCount() && w < 4; ++w) {
                const tb::Vec3 p = car->dynamics()->wheelPosition(w);
                const bool off = !map->drivable(p.x, p.z);
                if (off && !wasOff[w]) {
                    ++r.offStreets;
                    if (r.where.empty()) r.where = fmt::format("wheel {} at ({:.1f}, {:.1f})", w, p.x, p.z);
                }
                wasOff[w] = off;
            }
        }
        ParkingUI* hud = ParkingUI::Instance;
        if (!r.completed && hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy()) {
            r.completed = true;
            r.fuelLeft = car->fuelAmount / car->tankCapacity;
            r.fuelUsed = (fuelAtStart - car->fuelAmount) / car->tankCapacity;
        }
    };
    const tbtest::LevelRunResult run = tbtest::runLevel({.mode = mode, .level = level, .driver = profile}, watch);
    EXPECT_TRUE(run.error.empty()) << run.error;
    if (run.completed) r.seconds = run.seconds();
    return r;
}

struct Case {
    int mode;  // 0 parking, 2 pick-and-drop
    int level;
};

class HumanDriver : public ::testing::TestWithParam<Case> {};

TEST_P(HumanDriver, CompletesTheLevelWithFuelLeftInFairTimeAndOffNoKerb) {
    const auto [mode, level] = GetParam();
    const Result standard = drive(mode, level, "on");
    ASSERT_TRUE(standard.completed) << "the standard autopilot did not finish";
    const Result human = drive(mode, level, "human");
    ASSERT_TRUE(human.completed) << "the careful driver did not finish";
    // Twice the autopilot's time at the harder of the two drivers' average burn.
    const double burn = std::max(standard.fuelUsed / standard.seconds, human.fuelUsed / human.seconds);
    const double slowDriverLeft = 1.0 - burn * 2.0 * standard.seconds;
    std::printf(
        "mode %d level %d: autopilot %.1f s, %.0f%% fuel left, %d kerb contacts; careful driver %.1f s, %.0f%% fuel "
        "left, "
        "%d kerb contacts; a driver twice as slow ends with %.0f%%\n",
        mode, level, standard.seconds, standard.fuelLeft * 100, standard.kerbContacts, human.seconds,
        human.fuelLeft * 100, human.kerbContacts, slowDriverLeft * 100);
    EXPECT_GE(human.fuelLeft, 0.2f);
    EXPECT_LE(human.seconds, 3.0 * standard.seconds);
    EXPECT_EQ(human.kerbContacts, 0) << "first: " << human.kerbAt;
    EXPECT_EQ(human.offStreets, 0) << "first: " << human.where;
    EXPECT_GE(slowDriverLeft, 0.2);
}

std::vector<Case> levelsOf(int mode) {
    std::vector<Case> out;
    for (int level = 0; level < 10; ++level) out.push_back({mode, level});
    return out;
}
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return fmt::format("Level{}", info.param.level); }

INSTANTIATE_TEST_SUITE_P(ParkingLevels, HumanDriver, ::testing::ValuesIn(levelsOf(0)), caseName);
INSTANTIATE_TEST_SUITE_P(PickDropLevels, HumanDriver, ::testing::ValuesIn(levelsOf(2)), caseName);

}  // namespace
