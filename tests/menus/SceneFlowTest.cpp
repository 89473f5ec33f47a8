// The splash, the level-loading object, the persistent loading screen, the fake progress bar and
// the additive load of the town.
#include "support/GameSceneFixture.hpp"

#include "menus/LoadingGame.hpp"
#include "menus/MainMenuController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Time.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Slider.hpp"

#include <filesystem>

namespace {

using tbtest::GameScene;

struct SceneFlow : GameScene {
    void SetUp() override {
        GameScene::SetUp();
        scene("MainMenu", R"([{"name": "MenuMarker"}])");
        scene("2", R"([{"name": "Town"}])");
        scene("1", R"([{"name": "Driving", "components": [{"type": "ChangeScene"}]},
                       {"name": "Loader", "active": false, "components": [{"type": "LoadingGame", "sceneName": "MainMenu"}]}])");
    }
    // Objects marked for destruction can still be in the engine's list. They are left out, or a
    // town that was just replaced could be counted next to its successor.
    int objectsNamed(const std::string& name) const {
        int n = 0;
        for (const auto& o : engine->objects())
            if (o->name == name && !o->destroyPending()) ++n;
        return n;
    }
};

TEST_F(SceneFlow, TheSplashOpensTheMenuAfterTwoSecondsAndReportsTheStartOnce) {
    scene("Splash", R"([{"name": "Splash", "components": [{"type": "SplashScreen"}]}])");
    start("Splash");
    EXPECT_EQ(tb::EngineAnalytics::count("GameStarted"), 1);
    run(1.9f);
    EXPECT_EQ(activeScene(), "Splash") << "not before 2 s";
    run(0.2f);
    EXPECT_EQ(activeScene(), "MainMenu");
    // 5.1 s have now passed since the start, enough for a repeating timer to have reported again.
    run(3);
    EXPECT_EQ(tb::EngineAnalytics::count("GameStarted"), 1);
}

TEST_F(SceneFlow, AStoppedClockHoldsTheSplashAndTheLevelLoader) {
    scene("Splash", R"([{"name": "Splash", "components": [{"type": "SplashScreen"}]}])");
    start("Splash");
    // The waits count scaled time: 10 s at scale 0 add nothing, and after the scale returns to 1
    // the splash still needs its 2 s. The loader is held the same way further down.
    tb::Time::setTimeScale(0);
    run(10);
    EXPECT_EQ(activeScene(), "Splash");
    tb::Time::setTimeScale(1);
    run(2.1f);
    ASSERT_EQ(activeScene(), "MainMenu");

    engine->loadScene("1");
    frames(2);
    obj("Loader")->SetActive(true);
    tb::Time::setTimeScale(0);
    run(10);
    EXPECT_EQ(activeScene(), "1");
    tb::Time::setTimeScale(1);
    run(4.1f);
    EXPECT_EQ(activeScene(), "MainMenu");
}

TEST_F(SceneFlow, TheLevelLoaderWaitsFourSecondsAndLoadsTheNameItHoldsThen) {
    start("1");
    tb::SceneObject* loader = obj("Loader");
    run(10);
    EXPECT_EQ(activeScene(), "1") << "an inactive loader loads nothing";

    loader->SetActive(true);
    // The target is changed 1 s into the wait. The checks then fall at 3.8 s and 4.2 s, on either
    // side of the 4 s limit.
    run(1);
    // Callers may still change the target while the loader waits.
    loader->GetComponent<LoadingGame>()->sceneName = "1";
    run(2.8f);
    EXPECT_NE(engine->find("Driving"), nullptr);
    // The id is copied because the object itself does not outlive the reload. The new one has the
    // same name, so only the id can tell them apart.
    const uint64_t before = engine->find("Driving")->id();
    run(0.4f);
    ASSERT_NE(engine->find("Driving"), nullptr);
    EXPECT_NE(engine->find("Driving")->id(), before) << "the driving scene was built again";
}

TEST_F(SceneFlow, TheDrivingSceneBringsTheTownAlongAndARestartReplacesIt) {
    start("1");
    frames(1);
    EXPECT_EQ(objectsNamed("Town"), 1);
    EXPECT_EQ(activeScene(), "1") << "the additive part does not become the active scene";

    engine->loadScene("1");
    frames(2);
    EXPECT_EQ(objectsNamed("Town"), 1) << "the old town goes with the old driving scene";
    EXPECT_EQ(objectsNamed("Driving"), 1);
}

TEST_F(SceneFlow, TheFirstLoadingScreenStaysAndALaterOneGivesWay) {
    // Both scenes get the same text, so the second load brings a rival LoadingScreen that has to
    // give way to the first.
    const std::string screen = R"([{"name": "Loading", "components": [
         {"type": "LoadingScreen", "loadPercent": "@Loading/Panel/Percent#Text", "_LoadingPanel": "@Loading/Panel"}],
       "children": [{"name": "Panel", "active": false, "children": [
         {"name": "Percent", "components": [{"type": "Text", "text": "57%"}]}]}]}])";
    scene("Splash", screen);
    scene("MainMenu", screen);
    start("Splash");
    LoadingScreen* first = LoadingScreen::instance;
    ASSERT_NE(first, nullptr);
    tb::SceneObject* firstObject = first->object();

    engine->loadScene("MainMenu");
    frames(2);
    EXPECT_EQ(LoadingScreen::instance, first);
    EXPECT_TRUE(engine->alive(firstObject)) << "kept across the replacing load";
    int screens = 0;
    // Components are counted rather than objects, since the later copy gives up its component and
    // its object may remain.
    for (tb::Component* c : engine->allComponents())
        if (c->typeName() == "LoadingScreen" && !c->destroyPending()) ++screens;
    EXPECT_EQ(screens, 1) << "the menu's copy removed its component";

    // 42 and the authored "57%" stand for leftovers of an earlier load; switching the screen on
    // has to reset both the number and the text.
    first->no = 42;
    first->LoadingScreenOn();
    EXPECT_TRUE(first->_LoadingPanel->activeSelf());
    EXPECT_EQ(first->loadPercent->text, "0%");
    EXPECT_EQ(first->no, 0);

    first->startperscent = true;
    // The panel closes and the counting flag is cleared even though the argument is false.
    first->OnLoadingComplete(false);
    EXPECT_FALSE(first->_LoadingPanel->activeSelf());
    EXPECT_FALSE(first->startperscent);
}

// The bar adds 1 each second until its value is above 1. With a maximum of 3 it goes 0, 1, 2 and
// stays at 2 after 5 s. A maximum of 10 gives the same, so the stop does not depend on the
// maximum. With a maximum of 1 the value is held at 1.
TEST_F(SceneFlow, TheProgressBarStepsEverySecondWhileShownAndEmptiesWhenHidden) {
    struct Case {
        float maxValue;
        float after1s, after2s, after5s;
    };
    // Past 1 the bar stops stepping; a bar that tops out at 1 never gets past it.
    const Case cases[] = {{3, 1, 2, 2}, {1, 1, 1, 1}, {10, 1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxValue);
        scene("P",
              R"([{"name": "Panel", "active": false, "components": [
             {"type": "Slider", "maxValue": )" +
                  std::to_string(c.maxValue) + R"(},
             {"type": "ScreenLoading", "LoadingSlider": "@Panel#Slider"}]}])");
        // Each row gets a new engine, so no slider value or running wait carries over from the row
        // before.
        newEngine();
        start("P");
        tb::SceneObject* panel = obj("Panel");
        auto* slider = panel->GetComponent<tb::Slider>();
        // Set while the panel is hidden, so that the 0 after showing it can only come from a
        // reset.
        slider->SetValue(0.5f);
        panel->SetActive(true);
        EXPECT_EQ(slider->value, 0) << "each showing starts empty";
        // The extra 0.05 s keeps the checks at 1.05, 2.05 and 5.05 s, clear of the moment at which
        // a step falls.
        run(1.05f);
        EXPECT_EQ(slider->value, c.after1s);
        run(1);
        EXPECT_EQ(slider->value, c.after2s);
        run(3);
        EXPECT_EQ(slider->value, c.after5s);
        panel->SetActive(false);
        EXPECT_EQ(slider->value, 0);
        run(3);
        EXPECT_EQ(slider->value, 0) << "hidden, the bar no longer steps";
    }
}

// The game's own first scene and menu (with the templates its showroom uses), a stand-in driving
// scene and town.
struct RealMenuFlow : SceneFlow {
    void SetUp() override {
        SceneFlow::SetUp();
        for (const char* name : {"Splash", "MainMenu"}) {
            const auto from = std::filesystem::path(TB_SOURCE_CONTENT) / "scenes" / (std::string(name) + ".json");
            std::filesystem::copy_file(from, dir.path / "scenes" / (std::string(name) + ".json"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The showroom's trees, lamps and parked cars; no ad manager.
        std::filesystem::create_directories(dir.path / "templates");
        // Leaving out AdsController matters to the flow test, which expects the loading panel
        // right after the tap with no advert in between.
        for (const auto& t :
             std::filesystem::directory_iterator(std::filesystem::path(TB_SOURCE_CONTENT) / "templates"))
            if (t.path().stem() != "AdsController")
                std::filesystem::copy_file(t.path(), dir.path / "templates" / t.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(RealMenuFlow, FromTheSplashThroughThePlayButtonIntoTheDrivingSceneAndTheTown) {
    start("Splash");
    // Both pointers are taken in the splash and compared after the last load, to show that the
    // same objects are still in use.
    _AudioManagerF* audio = _AudioManagerF::_Ins();
    LoadingScreen* loading = LoadingScreen::instance;
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(loading, nullptr);
    run(2.1f);
    ASSERT_EQ(activeScene(), "MainMenu");

    EXPECT_FALSE(loading->_LoadingPanel->activeSelf()) << "the menu hides the kept loading screen";
    EXPECT_FLOAT_EQ(tb::AudioListener::volume(), MainMenuController::kMenuVolume);
    ASSERT_TRUE(audio->AudSrc_BGmusic->isPlaying());
    EXPECT_EQ(audio->AudSrc_BGmusic->clip->name(), audio->Music_MainMenu.at(0)->name());

    // Nothing is stored under "privacy" in this test, so the card is accepted first. NextButton is
    // then tapped twice with different effects: the first tap leads to the mode screen, the second
    // starts the chosen level.
    ASSERT_TRUE(comp<tb::Button>("Canvas/Privacy/Card/Accept")->tap());
    ASSERT_TRUE(comp<tb::Button>("Canvas/BottomBar/NextButton")->tap());
    ASSERT_TRUE(comp<tb::Button>("Canvas/ModeScreen/ModeList/Parking")->tap());
    ASSERT_TRUE(comp<tb::Button>("Canvas/ModeScreen/LevelArea/Levels/Grid/Level0")->tap());
    ASSERT_TRUE(comp<tb::Button>("Canvas/BottomBar/NextButton")->tap());
    EXPECT_TRUE(obj("Canvas/LoadingPanel")->activeSelf()) << "no ad manager: the loading panel comes at once";
    run(3.9f);
    EXPECT_EQ(activeScene(), "MainMenu") << "the level loader waits 4 s";
    run(0.2f);
    EXPECT_EQ(activeScene(), "1");
    EXPECT_EQ(objectsNamed("Town"), 1) << "the town came along";
    EXPECT_EQ(_AudioManagerF::_Ins(), audio) << "the audio manager outlives the loads";
    EXPECT_EQ(LoadingScreen::instance, loading);
    EXPECT_TRUE(audio->AudSrc_BGmusic->isPlaying());
}

// The same two buttons serve several screens, and their actions are exchanged on the way. An
// action added without removing the old one would raise the count with each of the five rounds,
// and one tap would then run several.
TEST_F(RealMenuFlow, GoingHomeAndBackLeavesOneActionOnEachSharedButton) {
    store.SetInt("privacy", 1);
    start("MainMenu");
    auto* menu = engine->findObjectOfType<MainMenuController>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->BTN_Next->actionCount(), 1u);
    EXPECT_EQ(menu->BTN_backHome->actionCount(), 1u);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(menu->BTN_Next->tap());
        EXPECT_EQ(menu->BTN_Next->actionCount(), 0u) << "nothing to start before a level is chosen";
        EXPECT_EQ(menu->BTN_backHome->actionCount(), 1u);
        ASSERT_TRUE(menu->BTN_backHome->tap());
        EXPECT_EQ(menu->BTN_Next->actionCount(), 1u);
        EXPECT_EQ(menu->BTN_backHome->actionCount(), 1u);
    }
    EXPECT_FALSE(menu->BottomBar->GetComponent<tb::Animator>()->enabled());
    // Back on the home screen, this button opens the settings instead of going back.
    ASSERT_TRUE(menu->BTN_backHome->tap());
    EXPECT_TRUE(menu->panel_Setting->activeSelf());
    EXPECT_FALSE(menu->BottomBar->activeSelf());
    EXPECT_FALSE(menu->panel_Level_Mode->activeSelf());
}

TEST_F(RealMenuFlow, TheCashBarFollowsTheStoredTotal) {
    start("MainMenu");
    const std::pair<int, std::string> cases[] = {{0, "0"}, {7, "7"}, {1234567, "1,234,567"}, {-40, "-40"}};
    for (const auto& [cash, shown] : cases) {
        store.SetInt("CASH_TOTAL", cash);
        // The total is changed in the store without telling the menu, so the bar has to pick it up
        // by itself within one frame.
        frames(1);
        EXPECT_EQ(text("Canvas/CashBar/Amount"), shown) << cash;
    }
}

TEST_F(SceneFlow, ALoaderNamingAMissingSceneStopsWithItsNameAndLeavesTheSceneStanding) {
    start("1");
    auto* loader = comp<LoadingGame>("Loader");
    loader->sceneName = "Nowhere";
    loader->object()->SetActive(true);
    // Kept outside the try block, so an exception before the 4 s are over fails the test instead
    // of passing for the expected one.
    run(3.9f);
    try {
        run(0.2f);
        FAIL() << "the load of a missing scene went by silently";
    } catch (const std::exception& e) {
        // The name is searched for with its quotes, so the message has to quote the scene it could
        // not find.
        EXPECT_NE(std::string(e.what()).find("\"Nowhere\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(activeScene(), "1");
    EXPECT_NE(engine->find("Driving"), nullptr) << "nothing was torn down for the failed load";
}

}  // namespace
