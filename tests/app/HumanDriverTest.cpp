// Every parking and pick-and-drop level is fair to a person: the careful driver (`autopilot
// human`: along the route, 0.3 s reactions, a wheel turned at a limited rate, late braking)
// completes it from the mission panel to the complete panel with at least a fifth of the tank
// left, within three times the standard autopilot's time, and no wheel of the bus ever leaves the
// streets, the marked entrances and the car park (a wheel off them is on a kerb; each time one
// goes over is counted). In pick-and-drop it pulls in at the stop, waits for the boarding, drives
// on to the drop point and waits there while four get off.
#include "support/TempDir.hpp"

#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/ScenarioHooks.hpp"
#include "app/ScenarioRunner.hpp"
#include "gameplay/LevelRoute.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/vehicle/BusDynamics.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Result {
    bool completed = false;
    double seconds = 0;      // game time from the hand-over to the complete panel
    float fuelLeft = 0;      // share of the tank
    int kerbContacts = 0;    // a wheel going over onto ground that is not for driving
    std::string where;       // the first of them
};

Result drive(int mode, int level, const char* profile) {
    tbtest::TempDir data;
    const std::string script = (data.path / "run.tbs").string();
    std::ofstream(script) << fmt::format(
        "prefs MODE_Current int {2}\nprefs LVL_Current int {0}\nprefs LVL_Unlocked{2} int {0}\nscene 1\nautopilot {1}\n"
        "tap Canvas/MissionPanel/Card/TapButton\nuntil field CarController.canControl == true within 20\n"
        "until active ParkingUI.GameCompletePanel within 900\n",
        level, profile, mode);
    tb::GameOptions o;
    o.dataDir = data.path / "data";
    o.contentDir = TB_SOURCE_CONTENT;
    o.seed = 1;
    o.seedGiven = true;
    tb::Game game(o);
    tb::ScenarioRunner runner(game.engine());
    EXPECT_TRUE(runner.load(script)) << runner.error();
    game.start("1");

    Result r;
    double handedOver = -1;
    bool wasOff[4] = {false, false, false, false};
    auto watch = [&] {
        tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        if (!car) return;
        const double now = game.engine().time().time;
        if (handedOver < 0 && car->canControl) handedOver = now;
        if (const auto* map = StreetMap::find(); map && car->dynamics()) {
            for (int w = 0; w < car->dynamics()->wheelCount() && w < 4; ++w) {
                const tb::Vec3 p = car->dynamics()->wheelPosition(w);
                const bool off = !map->drivable(p.x, p.z);
                if (off && !wasOff[w]) {
                    ++r.kerbContacts;
                    if (r.where.empty()) r.where = fmt::format("wheel {} at ({:.1f}, {:.1f})", w, p.x, p.z);
                }
                wasOff[w] = off;
            }
        }
        ParkingUI* hud = ParkingUI::Instance;
        if (!r.completed && hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy()) {
            r.completed = true;
            r.seconds = now - handedOver;
            r.fuelLeft = car->fuelAmount / car->tankCapacity;
        }
    };
    tb::HeadlessHost::run(game.engine(), [&] {
        watch();
        if (!runner.step()) return false;
        if (auto& hook = tb::ScenarioHooks::beforeFrame()) hook();
        return true;
    });
    tb::ScenarioHooks::autopilot()(false);
    if (auto& p = tb::ScenarioHooks::autopilotProfile()) p("standard");
    game.shutdown();
    EXPECT_FALSE(runner.failed()) << runner.error();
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
    std::printf("mode %d level %d: autopilot %.1f s, %.0f%% fuel left, %d kerb contacts; careful driver %.1f s, %.0f%% fuel left, "
                "%d kerb contacts\n",
                mode, level, standard.seconds, standard.fuelLeft * 100, standard.kerbContacts, human.seconds, human.fuelLeft * 100,
                human.kerbContacts);
    EXPECT_GE(human.fuelLeft, 0.2f);
    EXPECT_LE(human.seconds, 3.0 * standard.seconds);
    EXPECT_EQ(human.kerbContacts, 0) << "first: " << human.where;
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
