// Every pick-and-drop level played by the autopilot, through the pick-and-drop levels' scenario
// script (tests/scenarios/levels/pickdrop_level.tbs, which checks the buttons, the reward, the
// cash, the unlock and the records). Beside the script this watches what a script cannot compare:
// - N stored for the boarding is 4, 5 or 6 and exactly N + 1 crowd members set off;
// - the close-doors button comes up as passenger N + 1 boards, not before;
// - the doors open 1 s after the open-doors tap, and the driving controls stay hidden while the
//   crowd boards;
// - at the drop point crowd members 0 to 3 come out 2 s apart, and seated figures N, N - 1,
//   N - 2 and N - 3 go, in that order;
// - every passenger who got off stands on its drop position when the complete panel shows;
// - the door camera goes off 3 s of real time after the doors start to close at the stop;
// - the level's start event is sent once per start;
// - the level's time record holds the time the complete panel shows;
// - in random mode the level pays but unlocks nothing.
#include "support/LevelRun.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "passengers/DropPassenger.hpp"
#include "passengers/PublicManager.hpp"
#include "passengers/passengerController.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Text.hpp"
#include "results/GamePanelS.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class AutopilotPickDrop : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotPickDrop, PlaysTheLevelFromTheStopToTheDropOff) {
    const int level = GetParam();
    const std::string startEvent = "Pick&Drop Mode" + std::to_string(level);

    // What happened, run by run (the script plays the level and then restarts it).
    struct Seen {
        std::set<const tb::PathWalker*> started;
        int n = -1;
        int aboardAtClose = -1;
        double openTap = -1, doorsOpen = -1;
        std::vector<double> outTimes;  // game time members 0..3 came out
        std::vector<int> hidden;       // seated figures in the order they went
        std::vector<bool> seatedBefore;
        bool closeShown = false, panel = false, atStop = true;
        double closeReal = -1, camOffReal = -1;
        std::vector<bool> memberActive;
        std::string timeShown, timeStored;
        bool controlsWhileBoarding = false;
    } seen;
    int panels = 0;

    auto watch = [&](tb::Engine& engine) {
        ParkingUI* hud = ParkingUI::Instance;
        busDoors* doors = busDoors::instance;
        PublicManager* crowd = PublicManager::instance;
        if (!hud || !doors || !crowd || seen.panel) return;
        const double now = engine.time().time;
        const double real = engine.time().unscaledTime;
        if (seen.atStop)
            for (const tb::PathWalker* w : crowd->Allpublic)
                if (w && w->isMoving()) seen.started.insert(w);
        if (hud->IsInvoking("Delay") && seen.openTap < 0) seen.openTap = now;
        if (seen.openTap >= 0 && seen.doorsOpen < 0 && doors->doorAnims && doors->doorAnims->isPlaying("open"))
            seen.doorsOpen = now;
        const bool close = hud->CloseDoorBTN && hud->CloseDoorBTN->activeInHierarchy();
        if (close && !seen.closeShown) {
            seen.closeShown = true;
            seen.n = Playerprefz::No_passengers;
            seen.aboardAtClose = doors->_Enterspeople;
        }
        // While the crowd walks in the bus is the game's, and so are its driving controls.
        if (seen.doorsOpen >= 0 && !seen.closeShown && hud->GameplayUI && hud->GameplayUI->activeInHierarchy())
            seen.controlsWhileBoarding = true;
        if (!close && seen.closeShown && seen.atStop) {
            seen.atStop = false;
            seen.closeReal = real;
        }
        if (!seen.atStop && seen.camOffReal < 0 && doors->Buscam && !doors->Buscam->activeInHierarchy())
            seen.camOffReal = real;
        // The drop point: who comes out when, and which seated figure goes.
        if (Playerprefz::GameCompleted) {
            if (seen.seatedBefore.empty()) {
                for (auto* s : doors->Sittingpeoples) seen.seatedBefore.push_back(s && s->activeSelf());
                for (size_t i = 0; i < crowd->Allpublic.size(); ++i)
                    seen.memberActive.push_back(crowd->Allpublic[i] && crowd->Allpublic[i]->object()->activeSelf());
            }
            for (size_t i = 0; i < doors->Sittingpeoples.size(); ++i) {
                const bool on = doors->Sittingpeoples[i] && doors->Sittingpeoples[i]->activeSelf();
                if (seen.seatedBefore[i] && !on) {
                    seen.hidden.push_back(int(i));
                    seen.seatedBefore[i] = false;
                }
            }
            tb::SceneObject* clone = crowd->NewPublicInstantiated;
            for (size_t i = 0; clone && i < clone->transform().childCount() && i < seen.memberActive.size(); ++i) {
                const bool on = clone->transform().child(i)->object()->activeSelf();
                if (on && !seen.memberActive[i]) seen.outTimes.push_back(now);
                seen.memberActive[i] = on;
            }
        }
        if (hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy()) {
            if (!seen.panel) {
                ++panels;
                if (auto* panel = hud->GameCompletePanel->GetComponent<GamePanelS>(); panel && panel->TXT_Time)
                    seen.timeShown = panel->TXT_Time->text;
                seen.timeStored = tb::PrefStore::current().GetString(fmt::format("Level2{}Time2", level), "(none)");
            }
            seen.panel = true;
        }
    };
    // Each of the four who got off, where it stood on arriving, against its drop position (which
    // rides with the bus, and the bus settles a little once it is released).
    std::map<size_t, float> arrivedOff;
    auto watchDrops = [&](tb::Engine& engine) {
        auto* trigger = engine.findObjectOfType<BusTrigger>();
        if (!trigger || (seen.panel && arrivedOff.size() == 4)) return;
        for (size_t k = 0; k < trigger->characterlistl.size() && k < trigger->DropPoint.size(); ++k) {
            auto* walk = trigger->characterlistl[k]->GetComponent<DropPassenger>();
            if (!walk || !walk->_ischeck || arrivedOff.count(k)) continue;
            arrivedOff[k] = glm::length(trigger->characterlistl[k]->transform().position() -
                                        trigger->DropPoint[k]->transform().position());
        }
    };

    size_t eventsBefore = 0;
    int starts = 0;
    const tbtest::LevelRunResult run = tbtest::runLevel(
        {.mode = tbtest::kPickDrop,
         .level = level,
         .seed = unsigned(11 + level),
         .firstScene = "Splash",
         .script = tbtest::levelScenario(tbtest::kPickDrop),
         .setUp = [&](tb::Game&) { eventsBefore = tb::EngineAnalytics::sent().size(); }},
        [&](tb::Engine& engine) {
            watch(engine);
            watchDrops(engine);
            const auto& sent = tb::EngineAnalytics::sent();
            starts = int(std::count(sent.begin() + std::ptrdiff_t(eventsBefore), sent.end(), startEvent));
        });

    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(panels, 1);
    ASSERT_EQ(arrivedOff.size(), 4u) << "the four who got off all arrive";
    for (auto [k, off] : arrivedOff) EXPECT_LT(off, 0.01f) << "passenger " << k << " stops off its drop position";
    ASSERT_GE(seen.n, 4);
    ASSERT_LE(seen.n, 6);
    EXPECT_EQ(int(seen.started.size()), seen.n + 1) << "N + 1 walkers start";
    EXPECT_EQ(seen.aboardAtClose, seen.n + 1) << "the close-doors button comes up as passenger N + 1 boards";
    EXPECT_NEAR(seen.doorsOpen - seen.openTap, 1.0, 0.05) << "the doors open 1 s after the tap";
    EXPECT_FALSE(seen.controlsWhileBoarding) << "the steering and pedals stay away while the crowd boards";
    ASSERT_EQ(seen.outTimes.size(), 4u);
    for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(seen.outTimes[k] - seen.outTimes[k - 1], 2.0, 0.05) << "out " << k;
    EXPECT_EQ(seen.hidden, (std::vector<int>{seen.n, seen.n - 1, seen.n - 2, seen.n - 3}));
    ASSERT_GE(seen.camOffReal, 0) << "the door camera goes off after the close at the stop";
    EXPECT_NEAR(seen.camOffReal - seen.closeReal, 3.0, 0.1) << "the door camera goes off 3 s after a close";
    EXPECT_EQ(starts, 2) << "one start event for the level and one for its restart";
    EXPECT_FALSE(seen.timeShown.empty());
    EXPECT_EQ(seen.timeStored, seen.timeShown) << "the level's record is the time the panel shows";
}

// A pick-and-drop level started from the menu's random button: the reward is paid, the frontier
// stays where it was.
TEST(AutopilotPickDropRandom, ALevelPlayedInRandomModePaysAndUnlocksNothing) {
    const tbtest::LevelRunResult run =
        tbtest::runLevel({.mode = tbtest::kPickDrop,
                          .level = 0,
                          .seed = 5,
                          .firstScene = "Splash",
                          .before = "prefs CASH_TOTAL int 1000",
                          .after = "until text GamePanelS.TXT_Total == \"100\" within 6\nrun 1\n"
                                   "expect pref CASH_TOTAL == 1100\nexpect pref LVL_Unlocked2 == 0\n"
                                   "expect not log \"Unlocked Level\"\nexpect field Playerprefz.RandomMode == true",
                          // What the menu's random button leaves behind.
                          .setUp = [](tb::Game&) { Playerprefz::RandomMode = true; }});
    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.finished);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotPickDrop, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("Level{}", info.param); });

}  // namespace
