// Leaving the game from the menu, the links its buttons open, and the level start without an ad
// manager.
#include "support/GameSceneFixture.hpp"

#include "app/Game.hpp"
#include "menus/LoadingGame.hpp"
#include "menus/MainMenuController.hpp"
#include "menus/policypannel.hpp"
#include "platform/device/Application.hpp"
#include "platform/ui/Button.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

// Exercises the menu at three scales. The exit test runs a whole tb::Game on a temporary
// directory, taps buttons by path and parses the save file once the game has been shut down and
// destroyed. The link test needs just an engine with two menu components and an opener that
// records what it is given. The last test writes two small scenes and times the change from one to
// the other.
TEST(MenuExit, YesQuitsTheGameWithTheSaveOnDisk) {
    tbtest::TempDir data;
    // Declared outside the block, like the directory, because the file is read after the Game has
    // gone.
    std::filesystem::path prefsFile;
    {
        tb::GameOptions o;
        o.dataDir = data.path;
        o.contentDir = TB_SOURCE_CONTENT;
        o.freshData = true;
        tb::Game game(o);
        // Stored before the start, in place of tapping Accept on the privacy card; the key is also
        // looked for in the saved file.
        game.prefs().SetInt("privacy", 1);
        game.start("MainMenu");
        tb::Engine& engine = game.engine();
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
        game.prefs().SetInt("CASH_TOTAL", 4321);
        auto find = [&](const char* path) { return engine.findAny(path)->GetComponent<tb::Button>(); };
        ASSERT_TRUE(find("Canvas/Home/ExitButton")->tap());
        ASSERT_TRUE(find("Canvas/ExitGame/Card/No")->tap());
        engine.frame(1.0f / 60);
        EXPECT_FALSE(engine.quitRequested()) << "no keeps the game going";
        ASSERT_TRUE(find("Canvas/Home/ExitButton")->tap());
        ASSERT_TRUE(find("Canvas/ExitGame/Card/Yes")->tap());
        EXPECT_TRUE(engine.quitRequested()) << "the host closes the window once the frame is done";
        // Yes raises a request only, so the engine must still be able to run a frame before the
        // shutdown.
        engine.frame(1.0f / 60);
        prefsFile = game.prefs().file();
        game.shutdown();
    }
    ASSERT_FALSE(prefsFile.empty());
    std::ifstream in(prefsFile);
    const nlohmann::json saved = nlohmann::json::parse(in);
    // Searching the dumped text for an unusual number keeps the check independent of how the file
    // is laid out.
    EXPECT_NE(saved.dump().find("4321"), std::string::npos) << saved.dump();
    EXPECT_NE(saved.dump().find("privacy"), std::string::npos);
}

TEST(MenuLinks, OnlyWebLinksOpenAndTheyGoToTheOpenerAsTheyAre) {
    std::vector<std::string> opened;
    tb::Engine engine;
    tb::Application::setUrlOpener([&](const std::string& url) { opened.push_back(url); });
    auto* o = engine.createObject("Menu");
    auto* menu = o->AddComponent<MainMenuController>();
    auto* policy = o->AddComponent<policypannel>();
    // The list holds other schemes, addresses with blanks and a scheme with nothing behind it. The
    // entry with a semicolon falls for its blanks: the same character in a link without blanks is
    // opened below.
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "https://x.example/a b",
                             "ftp://x.example",
                             "https://x.example/;rm -rf ~",
                             "",
                             "http://"};
    for (const char* url : refused) {
        menu->Open_URL(url);
        policy->openlink(url);
    }
    EXPECT_TRUE(opened.empty()) << opened.front();
    // A shell's special characters are only characters of the link: nothing runs them.
    menu->Open_URL("https://x.example/;id&$(reboot)");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://x.example/;id&$(reboot)"}));
    opened.clear();
    menu->Open_URL("https://townbus.example/rate");
    // The scheme counts in capitals too, and it is passed on without being lower-cased.
    policy->openlink("HTTP://townbus.example/privacy?x=1&y=2");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://townbus.example/rate", "HTTP://townbus.example/privacy?x=1&y=2"}));
}

// Without an ad manager the lead-in skips the advert: the level loader wakes at once and the
// driving scene comes 4 s after the level was chosen.
struct NoAds : tbtest::GameScene {};

TEST_F(NoAds, TheLevelStartsFourSecondsAfterTheForwardButton) {
    scene("1", R"([{"name": "Driving"}])");
    // A bare controller: a scene under another name, which the menu rules leave alone.
    scene("Menu", R"([{"name": "MenuController", "components": [{"type": "MainMenuController",
        "loadinggame": "@Loader", "BTN_Next": "@Next#Button"}]},
      {"name": "Next", "components": [{"type": "Button"}]},
      {"name": "Loader", "active": false, "components": [{"type": "LoadingGame", "sceneName": "Menu"}]}])");
    start("Menu");
    auto* menu = comp<MainMenuController>("MenuController");
    // A level has to be chosen before the tap, as the forward button has nothing to start until
    // then.
    menu->LevelSelection(nullptr, 0, 0);
    ASSERT_TRUE(comp<tb::Button>("Next")->tap());
    EXPECT_TRUE(obj("Loader")->activeSelf()) << "no advert to wait for";
    // The loader was authored with "Menu", so "1" shows that the controller set the target.
    EXPECT_EQ(comp<LoadingGame>("Loader")->sceneName, "1");
    // 3.9 s and then 4.1 s in all enclose the wait of 4 s from both sides.
    run(3.9f);
    EXPECT_EQ(activeScene(), "Menu");
    run(0.2f);
    EXPECT_EQ(activeScene(), "1");
}

}  // namespace
