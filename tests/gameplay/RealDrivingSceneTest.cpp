// The game's own driving scene "1" and its town "2" opened from a stored progress, broken or not:
// the chosen bus and level come to life, and a bus, mode or level the scene does not have falls
// back to something playable that the mission panel names, with a log line, without crashing.
#include "gameplay/BusArrow.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/InstructionPannel.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingScreen.hpp"
#include "passengers/PublicManager.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "support/DrivingSceneFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Loads the game's real content with a stored mode, level and bus and checks that a playable
// parking run comes out of it. Each row pairs the stored values with the level and bus that must
// be played instead, and with the label and log line that go with them. The fixture loads the
// sounds, opens the content and makes its store current; the test then fills the store, loads
// scene "1" and steps the engine. The played level must agree everywhere it appears: level
// manager, store, analytics, fuel rate and mission panel.
struct StoredRun {
    const char* name;
    int mode, level, bus;
    int levelPlayed, busPlayed;
    const char* mission;  // the mission panel's label
    const char* logged;   // the fallback's log line, or "" when nothing was wrong
};

// The store and the content library are declared before the engine, so they are destroyed after
// it.
struct RealDrivingScene : ::testing::TestWithParam<StoredRun> {
    tb::PrefStore store;
    std::shared_ptr<tb::ContentLibrary> lib;
    std::unique_ptr<tb::Engine> engine;

    void SetUp() override {
        // The log is shared by all cases, so it is emptied first; otherwise a fallback line from
        // an earlier row could satisfy this one.
        tb::Log::clear();
        tb::AudioClips::loadDirectory(std::string(TB_SOURCE_CONTENT) + "/sounds");
        lib = std::make_shared<tb::ContentLibrary>(TB_SOURCE_CONTENT);
        engine = std::make_unique<tb::Engine>();
        engine->setSceneSource(lib);
        tb::PrefStore::setCurrent(&store);
    }
    // Destroys the engine while the store and the library it works with still exist.
    void TearDown() override { engine.reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0f / 60.0f);
    }
};

TEST_P(RealDrivingScene, OpensAPlayableParkingLevelWithTheBusItNames) {
    const StoredRun c = GetParam();
    // The progress must be in the store before the scene loads, since the bus, mode and level are
    // chosen from it during the start.
    store.SetInt(Playerprefz::MODE_Current, c.mode);
    store.SetInt(Playerprefz::LVL_Current, c.level);
    store.SetInt(Playerprefz::STR_CurrentGun, c.bus);
    engine->loadFirstScene("1");
    frames(2);

    auto* manager = engine->findObjectOfType<GamePlayManager>();
    ASSERT_NE(manager, nullptr);
    bool town = false;
    for (const auto& scene : engine->scenes()) town |= scene->name == "2";
    EXPECT_TRUE(town) << "the town comes with the driving scene";
    ASSERT_NE(LevelManager::Instance, nullptr);
    EXPECT_EQ(LevelManager::Instance->levelNo, c.levelPlayed);
    // The corrected level is also written back: a stored 15 reads 9 afterwards. The mode is
    // corrected in the same way, from 9 to 0.
    EXPECT_EQ(Playerprefz::getCurrentLevel(), c.levelPlayed);
    EXPECT_EQ(Playerprefz::getCurrentMode(), 0);
    // Compares the whole list, so exactly one event may be sent, and it must name the level played
    // and not the one stored.
    EXPECT_EQ(tb::EngineAnalytics::sent(), std::vector<std::string>{"Parking Mode" + std::to_string(c.levelPlayed)});

    // Checks the whole garage: the chosen bus is active and each other one is hidden.
    for (int b = 0; b < int(manager->AllVehicles.size()); ++b)
        EXPECT_EQ(manager->AllVehicles[size_t(b)]->activeSelf(), b == c.busPlayed) << "bus " << b;
    tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->object(), manager->AllVehicles[size_t(c.busPlayed)]);
    // at throws if the list has no rate for the level, so a list that is too short fails the test
    // instead of being read past its end.
    EXPECT_FLOAT_EQ(car->fuelConsumptionRate, manager->fuelConsumptionRateParking.at(size_t(c.levelPlayed)));
    ASSERT_NE(BusArrow::instance, nullptr);
    EXPECT_TRUE(BusArrow::instance->transform().isChildOf(&car->transform())) << "the arrow rides on the bus in use";
    EXPECT_NE(BusArrow::instance->Target, nullptr) << "the first target is revealed";

    auto* mission = engine->findObjectOfType<InstructionPannel>();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->ModeNameText->text, "PARKING MODE");
    // The label counts from one: level 9 is "Mission No 10".
    EXPECT_EQ(mission->MissionNoText->text, c.mission);
    if (*c.logged) {
        EXPECT_TRUE(tb::Log::contains(c.logged)) << c.logged;
    }

    // 600 frames of 1/60 s. Nobody taps the panel, so the bus has to be handed over by the run's
    // own timers.
    frames(600);  // ten seconds: the panel, the lights, the bus handed over
    EXPECT_TRUE(car->canControl);
}

// A level outside the range goes to the nearest end, 15 to 9 and -1 to 0, while an unknown bus
// goes to bus 0. Each fallback changes only the broken value: the row with mode 9 keeps its level
// 3, and the row with bus 9 keeps its level 2.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, RealDrivingScene,
    ::testing::Values(StoredRun{"FirstLevel", 0, 0, 0, 0, 0, "Mission No 1", ""},
                      StoredRun{"LastLevelLastBus", 0, 9, 5, 9, 5, "Mission No 10", ""},
                      StoredRun{"LevelPastTheTenth", 0, 15, 2, 9, 2, "Mission No 10", "Stored level 15"},
                      StoredRun{"NegativeLevel", 0, -1, 1, 0, 1, "Mission No 1", "Stored level -1"},
                      StoredRun{"UnknownMode", 9, 3, 0, 3, 0, "Mission No 4", "Stored mode 9"},
                      StoredRun{"BusNotInTheGarage", 0, 2, 9, 2, 0, "Mission No 3", "Stored bus 9"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
