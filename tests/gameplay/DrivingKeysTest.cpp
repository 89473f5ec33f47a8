// The game's own driving scene under the keyboard: Escape and P pause while driving and close the
// topmost panel (the pause panel resumes, the settings panel goes back to driving); the gear
// button's picture and the speedometer's letter follow a reverse made with the Down key; the
// controls hint shows on the first run only.
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/ClosablePanel.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "support/DrivingSceneFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

struct DrivingKeys : ::testing::Test {
    tb::PrefStore store;
    std::shared_ptr<tb::ContentLibrary> lib;
    std::unique_ptr<tb::Engine> engine;

    void SetUp() override {
        tb::Log::clear();
        tb::AudioClips::loadDirectory(std::string(TB_SOURCE_CONTENT) + "/sounds");
        lib = std::make_shared<tb::ContentLibrary>(TB_SOURCE_CONTENT);
        newEngine();
    }
    // A fresh engine (the next run of the game) that keeps its preferences in `store`.
    void newEngine() {
        engine.reset();
        engine = std::make_unique<tb::Engine>();
        tb::PrefStore::setCurrent(&store);
        engine->setSceneSource(lib);
    }
    void TearDown() override { engine.reset(); }
    // One frame with `press` going down at its start (and up again on the next frame).
    void frame(const char* press = nullptr, const char* hold = nullptr) {
        tb::InputFeed::beginFrame();
        if (press) tb::InputFeed::keyDown(press);
        if (hold) tb::InputFeed::keyDown(hold);
        tb::InputFeed::endFrame(1.0f / 60.0f);
        engine->frame(1.0f / 60.0f);
        tb::InputFeed::beginFrame();
        if (press) tb::InputFeed::keyUp(press);
        tb::InputFeed::endFrame(0.0f);
    }
    void frames(int n, const char* hold = nullptr) {
        for (int i = 0; i < n; ++i) {
            tb::InputFeed::beginFrame();
            if (hold) tb::InputFeed::keyDown(hold);
            tb::InputFeed::endFrame(1.0f / 60.0f);
            engine->frame(1.0f / 60.0f);
        }
        if (hold) {
            tb::InputFeed::beginFrame();
            tb::InputFeed::keyUp(hold);
            tb::InputFeed::endFrame(0.0f);
        }
    }
    tb::SceneObject* find(const char* path) { return engine->findAny(path); }
    bool shown(const char* path) {
        tb::SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    ParkingUI& hud() { return *ParkingUI::Instance; }
    // Parking level 1 (index 0), past the mission panel and the start lights.
    void startDriving() {
        store.SetInt(Playerprefz::MODE_Current, 0);
        store.SetInt(Playerprefz::LVL_Current, 0);
        engine->loadFirstScene("1");
        frames(2);
        ASSERT_NE(ParkingUI::Instance, nullptr);
        for (int i = 0; i < 60 * 20 && !tb::VehicleManager::activePlayerVehicle()->canControl; ++i) frames(1);
        ASSERT_TRUE(tb::VehicleManager::activePlayerVehicle()->canControl);
        ASSERT_TRUE(shown("Canvas/GameplayUI"));
    }
};

TEST_F(DrivingKeys, EscapeAndPPauseWhileDrivingAndTheBackKeyResumes) {
    startDriving();
    for (const char* key : {"Escape", "P"}) {
        SCOPED_TRACE(key);
        frame(key);
        EXPECT_EQ(tb::Time::timeScale(), 0) << "paused";
        frames(5);
        EXPECT_TRUE(shown("Canvas/GamePausePanel")) << "the pause panel shows (no ad manager here)";
        EXPECT_EQ(tb::ClosablePanel::topmost(), find("Canvas/GamePausePanel")->GetComponent<tb::ClosablePanel>());

        frame(key);
        frames(2);
        EXPECT_FALSE(shown("Canvas/GamePausePanel")) << "the same key resumes";
        EXPECT_TRUE(shown("Canvas/GameplayUI"));
        EXPECT_EQ(tb::Time::timeScale(), 1);
    }
}

TEST_F(DrivingKeys, EscapeClosesTheSettingsPanelAndNeverPausesOverTheMissionPanel) {
    store.SetInt(Playerprefz::MODE_Current, 0);
    store.SetInt(Playerprefz::LVL_Current, 0);
    engine->loadFirstScene("1");
    frames(2);
    ASSERT_TRUE(shown("Canvas/MissionPanel"));
    frame("Escape");
    frames(2);
    EXPECT_FALSE(shown("Canvas/GamePausePanel")) << "nothing to pause before the bus is handed over";
    EXPECT_GT(tb::Time::timeScale(), 0);

    engine = std::make_unique<tb::Engine>();
    engine->setSceneSource(lib);
    startDriving();
    hud().Setting_fun();
    frames(150);
    ASSERT_TRUE(shown("Canvas/SettingPanel"));
    ASSERT_EQ(tb::Time::timeScale(), 0);
    frame("Escape");
    frames(2);
    EXPECT_FALSE(shown("Canvas/SettingPanel"));
    EXPECT_TRUE(shown("Canvas/GameplayUI"));
    EXPECT_EQ(tb::Time::timeScale(), 1);
    EXPECT_FALSE(shown("Canvas/GamePausePanel")) << "one press closes one panel";
}

TEST_F(DrivingKeys, TheGearPictureAndLetterFollowAReverseMadeWithTheDownKey) {
    startDriving();
    auto* car = tb::VehicleManager::activePlayerVehicle();
    auto* gear = find("Canvas/GameplayUI/GearPanel/Gear")->GetComponent<tb::Image>();
    auto* letter = find("Canvas/Speedometer/GearBox/Gear")->GetComponent<tb::Text>();
    frames(2);
    EXPECT_EQ(gear->sprite, "icon_arrow_up");
    EXPECT_EQ(letter->text, "D");

    frames(90, "Down");  // held at a standstill: the bus backs up
    ASSERT_TRUE(car->inReverse());
    frames(1);
    EXPECT_EQ(gear->sprite, "icon_arrow_down") << "the button shows reverse";
    EXPECT_EQ(letter->text, "R");
    EXPECT_LT(car->speedKmh(), -1.0f);
    EXPECT_EQ(find("Canvas/Speedometer/Speed")->GetComponent<tb::Text>()->text,
              std::to_string(int(std::lround(-car->speedKmh()))));

    // One tap of the button now drives forward again, as its picture promised.
    frames(120, "Space");
    hud().ReverseForward_fun();
    frames(1);
    EXPECT_FALSE(car->inReverse());
    EXPECT_EQ(gear->sprite, "icon_arrow_up");
    EXPECT_EQ(letter->text, "D");
}

TEST_F(DrivingKeys, TheControlsHintShowsOnTheFirstRunOnly) {
    startDriving();
    EXPECT_TRUE(shown("Canvas/ControlsHint"));
    EXPECT_TRUE(store.HasKey("ControlsHint"));
    frames(60 * 13);
    EXPECT_FALSE(shown("Canvas/ControlsHint")) << "it goes after a while";

    newEngine();
    startDriving();
    EXPECT_FALSE(shown("Canvas/ControlsHint"));
}

}  // namespace
