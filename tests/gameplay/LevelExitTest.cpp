// Leaving a level: next reloads the driving scene with the following level, restart replays the
// same level from a fresh scene, home opens the menu; all through the result and pause panels'
// loading object, and the HUD's own restart straight away.
#include "support/DrivingSceneFixture.hpp"

using namespace tbtest;
using tb::Vec3;

namespace {

struct LevelExit : DrivingScene {
    GamePanelS& panel(const char* path) const { return *obj(path)->GetComponent<GamePanelS>(); }
    std::string sceneName() const { return engine.activeScene() ? engine.activeScene()->name : ""; }

    // Level 0 driven to its complete panel with the reward paid.
    void completeLevel0() {
        loadParking(0);
        trigger().Parkwait = 0.5f;
        moveBus({0, 0, 20});
        step();
        moveBus({0, 0, 80});
        step();
        moveBus({0, 0, 120});
        seconds(6);
        ASSERT_TRUE(shown("HUD/Complete"));
    }
    // The loading object waits 4 s of game time, then the scene changes at the end of a frame.
    void waitForLoad() { seconds(4.2f / tb::Time::timeScale()); }
};

TEST_F(LevelExit, NextReloadsTheDrivingSceneWithTheFollowingLevel) {
    completeLevel0();
    EXPECT_EQ(Playerprefz::getUnlockedLevel(0), 1);
    panel("HUD/Complete").NEXT_BTN_panel();
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 1);
    waitForLoad();

    EXPECT_EQ(sceneName(), "1");
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1"));
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0"));
    EXPECT_EQ(bus()->transform().position(), Vec3(-50, 0, 0));
    EXPECT_FALSE(trigger()._Complete) << "a fresh bus trigger";
    EXPECT_FALSE(shown("HUD/Complete"));
    EXPECT_EQ(tb::EngineAnalytics::count("Parking Mode1"), 1);
}

TEST_F(LevelExit, RestartFromThePausePanelReplaysTheSameLevelAtTheSpeedItHad) {
    loadParking(0);
    tb::Time::setTimeScale(0.8f);
    moveBus({0, 0, 20});  // one checkpoint collected
    seconds(3);
    ASSERT_TRUE(shown("ParkingMode/Levels/Level0/C0a"));
    hud().PauseGame();
    step();
    ASSERT_EQ(tb::Time::timeScale(), 0);

    panel("HUD/Pause").RESTART_BTN_panel();
    EXPECT_EQ(tb::Time::timeScale(), 0.8f) << "the loading object waits in game time";
    waitForLoad();

    EXPECT_EQ(sceneName(), "1");
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 0);
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/C0b")) << "the checkpoints start over";
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/C0a"));
    EXPECT_EQ(bus()->transform().position(), Vec3(0, 0, 0));
    EXPECT_LT(hud().count, 1) << "a fresh clock";
    EXPECT_FALSE(hud().isPause);
}

TEST_F(LevelExit, HomeOpensTheMenuAndLeavesTheDrivingScenesSingletonsBehind) {
    completeLevel0();
    panel("HUD/Complete").HOME_BTN_panel();
    waitForLoad();
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_NE(engine.findAny("Menu"), nullptr);
    EXPECT_EQ(ParkingUI::Instance, nullptr);
    EXPECT_EQ(LevelManager::Instance, nullptr);
    EXPECT_EQ(BusArrow::instance, nullptr);
    EXPECT_EQ(DirectionUI::instance, nullptr);
    EXPECT_FALSE(tb::VehicleManager::showFuel) << "no gauge to report to";
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 0);
}

TEST_F(LevelExit, TheHudsRestartReloadsAtTheEndOfTheFrame) {
    loadParking(1);
    seconds(2.5f);
    hud().RestartScene();
    step();
    EXPECT_EQ(sceneName(), "1");
    EXPECT_LT(hud().count, 1);
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1"));
}

}  // namespace
