// The result and pause panel: the reward count, the stars, the cash, the level-time records and
// the buttons that leave the driving scene.
#include "support/GameSceneFixture.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingGame.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Time.hpp"
#include "platform/device/Application.hpp"
#include "platform/ui/Image.hpp"
#include "results/AdsControllerLink.hpp"
#include "results/GamePanelS.hpp"

#include <functional>
#include <vector>

namespace {

using tbtest::GameScene;

// The driving scene as far as the result panel sees it: the HUD with its level clock and driving
// controls, the bus trigger zone, the doors, a complete panel with three star slots, a time and a
// total text, the rate dialog, the pause panel that carries the same component, and the
// level-loading object.
const char* kDriving = R"([
  {"name": "HUD", "components": [{"type": "ParkingUI", "GameplayUI": "@HUD/GameplayUI",
      "GameCompletePanel": "@Canvas/Complete", "GamePausePanel": "@Canvas/Pause"}],
   "children": [{"name": "GameplayUI", "active": false}]},
  {"name": "Bus", "components": [{"type": "BusTrigger"}, {"type": "busDoors"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Complete", "active": false, "components": [
       {"type": "GamePanelS",
        "IMG_Star": ["@Canvas/Complete/Star0#Image", "@Canvas/Complete/Star1#Image", "@Canvas/Complete/Star2#Image"],
        "_FillStar": "icon_star", "TXT_Time": "@Canvas/Complete/Time#Text", "TXT_Total": "@Canvas/Complete/Total#Text",
        "RateUsDialoug": "@Canvas/RateUs", "gameloding": "@Loading"}],
     "children": [
       {"name": "Star0", "components": [{"type": "Image", "sprite": "ring"}]},
       {"name": "Star1", "components": [{"type": "Image", "sprite": "ring"}]},
       {"name": "Star2", "components": [{"type": "Image", "sprite": "ring"}]},
       {"name": "Time", "components": [{"type": "Text"}]},
       {"name": "Total", "components": [{"type": "Text"}]}]},
    {"name": "RateUs", "active": false},
    {"name": "Pause", "active": false, "components": [
       {"type": "GamePanelS", "TXT_Time": "@Canvas/Pause/Time#Text", "gameloding": "@Loading"}],
     "children": [{"name": "Time", "components": [{"type": "Text"}]}]}]},
  {"name": "Loading", "active": false, "components": [{"type": "LoadingGame"}]},
  {"name": "DrivingMarker"}
])";

struct ResultPanel : GameScene {
    tb::SceneObject* panelObject = nullptr;
    GamePanelS* panel = nullptr;

    void SetUp() override {
        GameScene::SetUp();
        scene("1", kDriving);
        scene("MainMenu", R"([{"name": "MenuMarker"}])");
    }
    void openDriving() {
        start("1");
        panelObject = obj("Canvas/Complete");
        panel = panelObject->GetComponent<GamePanelS>();
        ASSERT_NE(panel, nullptr);
    }
    // The complete panel as the completion sequences show it.
    int completions = 0;
    void complete() {
        panelObject->SetActive(true);
        panel->OnLevel_Over(
            100, 0, true, [this] { ++completions; }, 3);
    }
    std::vector<std::string> starSprites() const {
        std::vector<std::string> out;
        for (tb::Image* i : panel->IMG_Star) out.push_back(i->sprite);
        return out;
    }
    LoadingGame* loader() const { return comp<LoadingGame>("Loading"); }
    ParkingUI* hud() const { return ParkingUI::Instance; }
    BusTrigger* trigger() const { return comp<BusTrigger>("Bus"); }
    // A fresh driving scene over the store as the case left it.
    void reopenDriving() {
        newEngine();
        openDriving();
    }
};

TEST_F(ResultPanel, ACompletedLevelPaysExactlyOneHundredAndCountsItUp) {
    store.SetInt("CASH_TOTAL", 250);
    openDriving();
    complete();
    EXPECT_EQ(store.GetInt("CASH_TOTAL"), 350) << "paid at once, before the count has shown it";
    EXPECT_EQ(completions, 0) << "the completion work waits for the reward";
    run(0.25f);
    EXPECT_EQ(completions, 1);
    run(3);
    EXPECT_EQ(text("Canvas/Complete/Total"), "100");
    EXPECT_EQ(store.GetInt("CASH_TOTAL"), 350);
    EXPECT_EQ(panel->_CurrentLevelTotal, 100);
    EXPECT_EQ(completions, 1);
}

TEST_F(ResultPanel, ARewardAddsToADebtLeftByTheFuelBill) {
    store.SetInt("CASH_TOTAL", -40);
    openDriving();
    complete();
    run(3);
    EXPECT_EQ(store.GetInt("CASH_TOTAL"), 60);
}

TEST_F(ResultPanel, StarsFillOneByOneInRealTimeWithTheirJingle) {
    scene("1", std::string(kDriving).insert(1, R"({"name": "Audio", "components": [{"type": "_AudioManagerF",
        "Music_MainMenu": ["music_menu"], "Music_GamePlay": ["music_drive"], "starSound": "chime",
        "AudSrc_BGmusic": "@Audio#AudioSource"}, {"type": "AudioSource", "playOnAwake": false}]},)"));
    openDriving();
    tb::AudioSource* music = comp<tb::AudioSource>("Audio");
    tb::Time::setTimeScale(0);  // the panel counts while the game stands still
    complete();
    const std::string empty = "ring", full = "icon_star";
    struct Step {
        float until;
        std::vector<std::string> sprites;
        size_t jingles;
    };
    const Step steps[] = {
        {0.25f, {empty, empty, empty}, 0},
        {0.35f, {full, empty, empty}, 1},
        {0.65f, {full, full, empty}, 2},
        {0.95f, {full, full, full}, 3},
    };
    float elapsed = 0;
    for (const Step& s : steps) {
        run(s.until - elapsed);
        elapsed = s.until;
        SCOPED_TRACE(s.until);
        EXPECT_EQ(starSprites(), s.sprites);
        EXPECT_EQ(music->voices().size(), s.jingles);
    }
    EXPECT_EQ(completions, 1) << "the completion work also runs in real time";
}

TEST_F(ResultPanel, TheRateDialogOpensAfterTheStarsOnlyAtLevelsThreeAndNine) {
    for (int level : {2, 3, 8, 9}) {
        SCOPED_TRACE(level);
        store.SetInt("LVL_Current", level);
        reopenDriving();
        complete();
        run(2.0f);
        EXPECT_FALSE(obj("Canvas/RateUs")->activeSelf()) << "not before the stars are done";
        run(0.2f);
        EXPECT_EQ(obj("Canvas/RateUs")->activeSelf(), level == 3 || level == 9);
    }
}

// The count runs quickly through small numbers, then jumps to the value; one step per frame here.
TEST_F(ResultPanel, TheCountUpTakesItsStepsThenShowsTheValueGrouped) {
    struct Case {
        int value;
        int steps;
        const char* shown;
    };
    const Case cases[] = {{0, 16, ""}, {100, 16, "100"}, {499, 16, "499"}, {500, 8, "500"}, {6000, 100, "6,000"}};
    openDriving();
    panelObject->SetActive(true);
    tb::Text* total = comp<tb::Text>("Canvas/Complete/Total");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        total->SetText("start");
        panel->StartCoroutine(panel->AnimateText(total, c.value, 0.01f));
        std::vector<std::string> seen;
        for (int f = 0; f < c.steps + 5; ++f) {
            frames(1);
            if (seen.empty() || seen.back() != total->text) seen.push_back(total->text);
        }
        // Steps 0 .. steps-2 are seen; the last step's number is overwritten in its own frame.
        std::vector<std::string> expected;
        for (int i = 0; i < c.steps - 1; ++i) expected.push_back(i == 0 ? "" : tb::fmtx::groupedInt(i));
        if (expected.back() != c.shown) expected.push_back(c.shown);
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(ResultPanel, TheTimeTextShowsTheLevelClockInMinutesAndTwoDigitSeconds) {
    const std::pair<float, const char*> cases[] = {{0, "0:00"},   {59, "0:59"},    {60, "1:00"},
                                                   {125, "2:05"}, {3600, "60:00"}, {6001, "100:01"}};
    store.SetInt("MODE_Current", 0);
    openDriving();
    for (const auto& [count, shown] : cases) {
        hud()->count = count;
        panelObject->SetActive(true);
        EXPECT_EQ(text("Canvas/Complete/Time"), shown) << count;
        EXPECT_EQ(store.GetString("Level0Time"), shown) << "the record holds the same text";
        panelObject->SetActive(false);
    }
}

// The HUD's clock counts game seconds until the bay reports the driving over; the panel shows
// where it stopped, however long the panel then waits.
TEST_F(ResultPanel, TheTimeShownIsWhereTheClockStoppedInTheBay) {
    openDriving();
    run(65.5f);
    EXPECT_EQ(hud()->count, 65);
    trigger()->_Complete = true;
    run(10);
    // The second under way when the bus reached the bay still counts.
    EXPECT_EQ(hud()->count, 66);
    panelObject->SetActive(true);
    EXPECT_EQ(text("Canvas/Complete/Time"), "1:06");
}

TEST_F(ResultPanel, ParkingRecordsTheTimeOfTheNewestLevelOnly) {
    struct Case {
        int level, frontier;
        bool recorded;
    };
    const Case cases[] = {{3, 3, true}, {2, 3, false}, {0, 0, true}, {9, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        store.DeleteAll();
        tb::Log::clear();
        store.SetInt("MODE_Current", 0);
        store.SetInt("LVL_Current", c.level);
        store.SetInt("LVL_Unlocked0", c.frontier);
        reopenDriving();
        panelObject->SetActive(true);
        const std::string key = "Level" + std::to_string(c.level) + "Time";
        EXPECT_EQ(text("Canvas/Complete/Time"), "0:00");
        EXPECT_EQ(store.HasKey(key), c.recorded);
        EXPECT_EQ(store.HasKey("TimeLevel"), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(store.GetString(key), "0:00");
            EXPECT_EQ(store.GetInt("TimeLevel"), c.level);
            EXPECT_EQ(logCount(key), 1);
        }
        EXPECT_EQ(store.GetString("_Parking_"), "Yes") << "written for every parking completion";
        EXPECT_FALSE(store.HasKey("_Modedrop_"));
    }
}

// The parking completion as the bay hands it over: the unlock runs as the completion work, after
// the record was written, so the newest level gets its time although its frontier moves on.
TEST_F(ResultPanel, AParkingCompletionRecordsThenOpensTheNextLevelOnlyFromTheFrontier) {
    struct Case {
        int level, frontier;
        bool recorded;
        int frontierAfter;
        const char* logLine;
    };
    const Case cases[] = {
        {0, 0, true, 1, "Unlocked Level :1"},
        {3, 3, true, 4, "Unlocked Level :4"},
        {2, 3, false, 3, "Already Unlocked:3 Current LVL:2"},
        {0, 9, false, 9, "Already Unlocked:9 Current LVL:0"},
        {9, 9, true, 10, "Unlocked Level :10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " frontier " << c.frontier);
        store.DeleteAll();
        tb::Log::clear();
        store.SetInt("MODE_Current", 0);
        store.SetInt("LVL_Current", c.level);
        store.SetInt("LVL_Unlocked0", c.frontier);
        store.SetInt("CASH_TOTAL", 500);
        reopenDriving();
        panelObject->SetActive(true);
        panel->OnLevel_Over(
            100, 0, true, [] { Playerprefz::setUnlockNextLevel(); }, 3);
        run(3);
        EXPECT_EQ(store.HasKey("Level" + std::to_string(c.level) + "Time"), c.recorded);
        EXPECT_EQ(store.GetString("_Parking_"), "Yes");
        EXPECT_EQ(store.GetInt("LVL_Unlocked0"), c.frontierAfter);
        EXPECT_EQ(logCount(c.logLine), 1);
        EXPECT_EQ(store.GetInt("CASH_TOTAL"), 600);
        EXPECT_EQ(starSprites(), (std::vector<std::string>{"icon_star", "icon_star", "icon_star"}));
        EXPECT_EQ(store.GetInt("LVL_Current"), c.level) << "the level moves on only with next";
    }
}

TEST_F(ResultPanel, PickAndDropAdvancesOnShowingAndRecordsTheLevelJustPlayed) {
    store.SetInt("MODE_Current", 2);
    store.SetInt("LVL_Current", 4);
    store.SetInt("LVL_Unlocked2", 5);  // the doors opened the next level already
    openDriving();
    panelObject->SetActive(true);
    EXPECT_EQ(store.GetInt("LVL_Current"), 5);
    EXPECT_TRUE(panel->_ischeck);
    EXPECT_EQ(store.GetInt("TimeLevel2"), 4);
    EXPECT_EQ(store.GetString("Level24Time2"), "0:00");
    EXPECT_EQ(store.GetString("_Modedrop_"), "Yes");
    EXPECT_FALSE(store.HasKey("_Parking_"));

    panel->NEXT_BTN_panel();
    EXPECT_EQ(store.GetInt("LVL_Current"), 5) << "next does not advance a second time";
    EXPECT_EQ(loader()->sceneName, "1");
}

// Showing the panel after the last pick-and-drop level advances past the end; whichever way the
// player leaves, the stored level is one the driving scene can start.
TEST_F(ResultPanel, LeavingAfterTheLastPickAndDropLevelKeepsTheStoredLevelALevel) {
    struct Case {
        void (GamePanelS::*button)();
        const char* scene;
    };
    const Case cases[] = {{&GamePanelS::NEXT_BTN_panel, "MainMenu"}, {&GamePanelS::HOME_BTN_panel, "MainMenu"}};
    for (const Case& c : cases) {
        store.DeleteAll();
        store.SetInt("MODE_Current", 2);
        store.SetInt("LVL_Current", 9);
        store.SetInt("LVL_Unlocked2", 10);
        reopenDriving();
        panelObject->SetActive(true);
        EXPECT_EQ(store.GetString("Level29Time2"), "0:00") << "the record names the level just played";
        std::invoke(c.button, panel);
        EXPECT_EQ(store.GetInt("LVL_Current"), 9);
        EXPECT_EQ(loader()->sceneName, c.scene);
    }
}

// Restart after a pick-and-drop completion steps back over the advance the panel made, so the
// same level is replayed; a level that was never advanced cannot be stepped below 0.
TEST_F(ResultPanel, PickAndDropRestartReplaysTheLevelJustPlayed) {
    struct Case {
        int level;
        bool paused;  // the pause button was used during the level: no advance on showing
        int shown, afterRestart;
    };
    const Case cases[] = {{4, false, 5, 4}, {0, false, 1, 0}, {9, false, 10, 9}, {4, true, 4, 3}, {0, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << (c.paused ? " paused" : ""));
        store.DeleteAll();
        tb::Log::clear();
        store.SetInt("MODE_Current", 2);
        store.SetInt("LVL_Current", c.level);
        store.SetInt("LVL_Unlocked2", c.level + 1);
        reopenDriving();
        hud()->pusecheck = c.paused;
        trigger()->_Complete = true;
        busDoors::instance->_ischeck = true;
        panelObject->SetActive(true);
        EXPECT_EQ(store.GetInt("LVL_Current"), c.shown);
        panel->RESTART_BTN_panel();
        EXPECT_EQ(store.GetInt("LVL_Current"), c.afterRestart);
        EXPECT_EQ(loader()->sceneName, "1");
        EXPECT_EQ(tb::Log::contains("is not a level"), c.level == 0 && c.paused);
    }
}

// Once the pause button has been used, a pick-and-drop level is not advanced when the complete
// panel shows and gets no record, and next replays it.
TEST_F(ResultPanel, APausedPickAndDropLevelIsNeitherAdvancedNorRecordedAndNextReplaysIt) {
    store.SetInt("MODE_Current", 2);
    store.SetInt("LVL_Current", 3);
    store.SetInt("LVL_Unlocked2", 4);  // the doors opened the next level
    store.SetString("Level22Time2", "1:23");
    openDriving();
    hud()->pusecheck = true;
    hud()->count = 10;
    panelObject->SetActive(true);
    EXPECT_EQ(store.GetInt("LVL_Current"), 3);
    EXPECT_FALSE(store.HasKey("TimeLevel2"));
    EXPECT_EQ(store.GetString("Level22Time2"), "1:23");
    EXPECT_FALSE(store.HasKey("Level23Time2"));
    EXPECT_EQ(store.GetString("_Modedrop_"), "Yes");
    panel->NEXT_BTN_panel();
    EXPECT_EQ(store.GetInt("LVL_Current"), 3);
    EXPECT_EQ(loader()->sceneName, "1");
}

// The pause panel carries the complete panel's component, but a run that was only paused has
// earned nothing: no level time, no mark of a completed mode, no move to the next level, however
// long it ran and whichever level it was. Completing the level afterwards records its time.
TEST_F(ResultPanel, APauseWritesNoRecordOnlyTheCompletedRunDoes) {
    struct Case {
        int mode, level, frontier;
        const char* recordKey;
        const char* modeKey;
    };
    const Case cases[] = {
        {0, 1, 1, "Level1Time", "_Parking_"},    // the newest parking level
        {0, 0, 0, "Level0Time", "_Parking_"},    // a fresh store
        {2, 2, 2, "Level22Time2", "_Modedrop_"}, // the newest pick-and-drop level
        {2, 0, 0, "Level20Time2", "_Modedrop_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
        store.DeleteAll();
        store.SetInt("MODE_Current", c.mode);
        store.SetInt("LVL_Current", c.level);
        store.SetInt("LVL_Unlocked" + std::to_string(c.mode), c.frontier);
        reopenDriving();
        hud()->count = 424;
        hud()->PauseGame();  // no ad manager: the pause panel opens at once
        tb::SceneObject* pause = obj("Canvas/Pause");
        ASSERT_TRUE(pause->activeSelf());
        EXPECT_EQ(text("Canvas/Pause/Time"), "7:04") << "the pause panel shows the clock";
        for (const char* key : {c.recordKey, "TimeLevel", "TimeLevel2", c.modeKey})
            EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetInt("LVL_Current"), c.level);
        EXPECT_FALSE(pause->GetComponent<GamePanelS>()->_ischeck);

        // Paused again, then the run goes on and the parking level is finished: its time is kept.
        pause->GetComponent<GamePanelS>()->RESUME_BTN_panel();
        hud()->PauseGame();
        pause->GetComponent<GamePanelS>()->RESUME_BTN_panel();
        EXPECT_FALSE(store.HasKey(c.recordKey));
        if (c.mode != 0) continue;
        hud()->count = 95;
        complete();
        EXPECT_EQ(store.GetString(c.recordKey), "1:35");
        EXPECT_EQ(store.GetString(c.modeKey), "Yes");
    }
}

// A parking bay completes the trigger zone but never the doors: restart replays the same level.
TEST_F(ResultPanel, AParkingRestartAfterTheBayKeepsTheLevel) {
    store.SetInt("MODE_Current", 0);
    store.SetInt("LVL_Current", 5);
    openDriving();
    trigger()->_Complete = true;
    panelObject->SetActive(true);
    panel->RESTART_BTN_panel();
    EXPECT_EQ(store.GetInt("LVL_Current"), 5);
}

TEST_F(ResultPanel, FreeModeShowsTheTimeAndRecordsNothing) {
    store.SetInt("MODE_Current", 1);
    openDriving();
    panelObject->SetActive(true);
    EXPECT_EQ(text("Canvas/Complete/Time"), "0:00");
    for (const char* key : {"TimeLevel", "Level0Time", "_Parking_", "TimeLevel2", "_Modedrop_"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_EQ(store.GetInt("LVL_Current"), 0);
}

TEST_F(ResultPanel, NextGoesToTheFollowingLevelAndAfterTheLastToTheMenu) {
    struct Case {
        int level;
        const char* scene;
        int stored;
    };
    // After the last level the stored level stays a level the driving scene can start.
    const Case cases[] = {{0, "1", 1}, {4, "1", 5}, {8, "1", 9}, {9, "MainMenu", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        store.DeleteAll();
        store.SetInt("LVL_Current", c.level);
        store.SetInt("LVL_Unlocked0", 9);
        reopenDriving();
        complete();
        run(3);
        tb::AudioListener::setVolume(1);
        panel->NEXT_BTN_panel();
        EXPECT_TRUE(Playerprefz::NextLevel);
        EXPECT_EQ(tb::AudioListener::volume(), 0);
        EXPECT_EQ(store.GetInt("LVL_Current"), c.stored);
        EXPECT_EQ(loader()->sceneName, c.scene);
        EXPECT_TRUE(obj("Loading")->activeSelf());
        run(4.1f);
        EXPECT_EQ(activeScene(), c.scene);
    }
}

// The panel stays up while the loader counts down; taps after the first change nothing.
TEST_F(ResultPanel, OnlyTheFirstLeavingTapCountsWhileTheLoaderCountsDown) {
    struct Case {
        void (GamePanelS::*second)();
        const char* name;
    };
    const Case cases[] = {{&GamePanelS::NEXT_BTN_panel, "next again"},
                          {&GamePanelS::HOME_BTN_panel, "home"},
                          {&GamePanelS::RESTART_BTN_panel, "restart"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        store.SetInt("MODE_Current", 0);
        store.SetInt("LVL_Current", 4);
        store.SetInt("LVL_Unlocked0", 9);
        reopenDriving();
        // Both completion marks, so that a restart that got through would step the level back.
        trigger()->_Complete = true;
        busDoors::instance->_ischeck = true;
        panelObject->SetActive(true);
        panel->NEXT_BTN_panel();
        EXPECT_EQ(store.GetInt("LVL_Current"), 5);
        run(1);
        std::invoke(c.second, panel);
        EXPECT_EQ(store.GetInt("LVL_Current"), 5);
        EXPECT_EQ(loader()->sceneName, "1");
        run(3.2f);
        EXPECT_EQ(activeScene(), "1");
        EXPECT_NE(engine->find("DrivingMarker"), nullptr);
    }
}

TEST_F(ResultPanel, RestartAndHomeLeaveAPausedGameThroughTheLoader) {
    struct Case {
        void (GamePanelS::*button)();
        const char* scene;
    };
    const Case cases[] = {{&GamePanelS::RESTART_BTN_panel, "1"}, {&GamePanelS::HOME_BTN_panel, "MainMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        store.DeleteAll();
        store.SetInt("LVL_Current", 6);
        Playerprefz::PassengerPicked = true;
        Playerprefz::CurrentTimeScale = 1.0f;
        reopenDriving();
        const uint64_t driving = obj("DrivingMarker")->id();
        tb::Time::setTimeScale(0);  // the pause panel
        std::invoke(c.button, panel);
        EXPECT_EQ(tb::Time::timeScale(), 1.0f) << "the saved time scale is back, so the loader can count";
        EXPECT_EQ(tb::AudioListener::volume(), 0);
        EXPECT_EQ(loader()->sceneName, c.scene);
        run(3.9f);
        EXPECT_EQ(obj("DrivingMarker")->id(), driving);
        run(0.2f);
        EXPECT_EQ(activeScene(), c.scene);
        EXPECT_EQ(store.GetInt("LVL_Current"), 6) << "a parking restart replays the same level";
        if (c.button == &GamePanelS::RESTART_BTN_panel) {
            EXPECT_FALSE(Playerprefz::PassengerPicked);
            EXPECT_NE(engine->find("DrivingMarker")->id(), driving) << "the driving scene was rebuilt";
        }
    }
}

TEST_F(ResultPanel, ResumeClosesThePanelAndRestoresTheGame) {
    openDriving();
    Playerprefz::CurrentTimeScale = 1.0f;
    panelObject->SetActive(true);
    tb::Time::setTimeScale(0);
    panel->RESUME_BTN_panel();
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_TRUE(obj("HUD/GameplayUI")->activeSelf()) << "the driving controls are back";
    EXPECT_EQ(tb::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), 0.2f);
    EXPECT_FALSE(obj("Loading")->activeSelf()) << "resuming leaves nothing";
}

TEST_F(ResultPanel, TwoSecondsOfGameTimeAfterShowingTheSoundGoesQuiet) {
    openDriving();
    panelObject->SetActive(true);
    tb::AudioListener::setVolume(0.6f);
    run(1.9f);
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), 0.6f);
    tb::Time::setTimeScale(0);
    run(3);
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), 0.6f) << "the delay counts game time";
    tb::Time::setTimeScale(1);
    run(0.2f);
    EXPECT_EQ(tb::AudioListener::volume(), 0);
}

TEST_F(ResultPanel, TheRateLinkOpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    tb::Application::setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    openDriving();
    for (const char* url : {"https://example.org/rate?game=townbus", "http://example.org", "file:///etc/passwd",
                            "javascript:alert(1)", "; rm -rf ~", ""})
        panel->Open_Url(url);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/rate?game=townbus", "http://example.org"}));
}

// On the pause panel the delayed step only clears the HUD's pause mark; the sound stays.
TEST_F(ResultPanel, TheDelayedStepOnThePausePanelClearsThePauseMarkInstead) {
    openDriving();
    hud()->isPause = true;
    panelObject->SetActive(true);
    tb::AudioListener::setVolume(0.6f);
    run(2.1f);
    EXPECT_FALSE(hud()->isPause);
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), 0.6f);
    panelObject->SetActive(false);
    panelObject->SetActive(true);
    run(2.1f);
    EXPECT_EQ(tb::AudioListener::volume(), 0) << "the next showing is a result panel again";
}

// A stand-in ad manager that notes what the panel asks of it.
struct FakeAds : AdsControllerLink {
    tb::SceneObject* overlay = nullptr;
    bool rewardedHandler = true;
    int sdk = 30;
    std::vector<std::string> calls;
    tb::SceneObject* _LoadingScreen() override { return overlay; }
    void ShowInterstitial2() override { calls.push_back(overlay && overlay->activeSelf() ? "ad over overlay" : "ad"); }
    bool SecondaryRewardedHandler() const override { return rewardedHandler; }
    int getSDKInt() override { return sdk; }
};

struct ResultPanelAds : ResultPanel {
    FakeAds ads;
    // The stand-in is every engine's ad manager.
    void engineMade() override { AdsControllerLink::Instance = &ads; }
};

TEST_F(ResultPanel, WithoutAnAdManagerTheAdSequencesShowTheirPanelAtOnce) {
    openDriving();
    panelObject->SetActive(true);
    tb::SceneObject* rate = obj("Canvas/RateUs");
    panel->StartCoroutine(panel->ShowInterstitalAds(rate));
    EXPECT_TRUE(rate->activeSelf());
    rate->SetActive(false);
    panel->StartCoroutine(panel->CompleteAdsInters(rate));
    EXPECT_TRUE(rate->activeSelf());

    store.SetInt("CASH_TOTAL", 10);
    panel->OnAdsVideo();
    run(1);
    EXPECT_EQ(store.GetInt("CASH_TOTAL"), 10) << "no bonus without an ad manager";
}

TEST_F(ResultPanelAds, TheInterstitialComesTwoSecondsIntoTheOverlay) {
    openDriving();
    panelObject->SetActive(true);
    ads.overlay = obj("DrivingMarker");
    ads.overlay->SetActive(false);
    tb::SceneObject* rate = obj("Canvas/RateUs");
    panel->StartCoroutine(panel->ShowInterstitalAds(rate));
    EXPECT_TRUE(ads.overlay->activeSelf());
    run(1.9f);
    EXPECT_TRUE(ads.calls.empty());
    run(0.2f);
    EXPECT_EQ(ads.calls, std::vector<std::string>{"ad over overlay"});
    EXPECT_FALSE(rate->activeSelf());
    run(1);
    EXPECT_FALSE(ads.overlay->activeSelf());
    EXPECT_TRUE(rate->activeSelf());
}

// The completion variant counts real seconds, so it gets through while the game stands still.
TEST_F(ResultPanelAds, OnlyTheCompletionSequenceRunsWhileTheGameIsStopped) {
    struct Case {
        tb::Routine (GamePanelS::*sequence)(tb::SceneObject*);
        const char* name;
        bool shownWhileStopped;
    };
    const Case cases[] = {{&GamePanelS::ShowInterstitalAds, "game time", false},
                          {&GamePanelS::CompleteAdsInters, "real time", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads.calls.clear();
        reopenDriving();
        panelObject->SetActive(true);
        ads.overlay = obj("DrivingMarker");
        tb::SceneObject* rate = obj("Canvas/RateUs");
        tb::Time::setTimeScale(0);
        panel->StartCoroutine(std::invoke(c.sequence, panel, rate));
        run(3.2f);
        EXPECT_EQ(rate->activeSelf(), c.shownWhileStopped);
        EXPECT_EQ(ads.calls.size(), c.shownWhileStopped ? 1u : 0u);
        tb::Time::setTimeScale(1);
        run(3.2f);
        EXPECT_TRUE(rate->activeSelf());
        EXPECT_FALSE(ads.overlay->activeSelf());
        EXPECT_EQ(ads.calls, std::vector<std::string>{"ad over overlay"});
    }
}

TEST_F(ResultPanelAds, TheRewardedBonusDoublesTheShownRewardWhenTheDeviceQualifies) {
    struct Case {
        bool handler;
        int sdk;
        int mb;
        int cash;
    };
    // More than 2048 MB and an API level other than 27; the device's memory is set, not read.
    const Case cases[] = {{true, 30, 4096, 110}, {false, 30, 4096, 10}, {true, 27, 4096, 10},
                          {true, 26, 4096, 110}, {true, 30, 2048, 10},  {true, 30, 2049, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.handler << " " << c.sdk << " " << c.mb);
        store.SetInt("CASH_TOTAL", 10);
        ads.rewardedHandler = c.handler;
        ads.sdk = c.sdk;
        reopenDriving();
        tb::DeviceInfo::setSystemMemorySize(c.mb);
        panelObject->SetActive(true);
        comp<tb::Text>("Canvas/Complete/Total")->SetText("100");
        panel->OnAdsVideo();
        EXPECT_EQ(store.GetInt("CASH_TOTAL"), c.cash);
        run(1);
        EXPECT_EQ(text("Canvas/Complete/Total"), c.cash == 110 ? "200" : "100");
        // A second video on the same showing of the panel pays nothing more.
        panel->OnAdsVideo();
        EXPECT_EQ(store.GetInt("CASH_TOTAL"), c.cash);
    }
}

}  // namespace
