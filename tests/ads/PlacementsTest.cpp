// The placement components: level-win and pause-panel interstitials, the rewarded-video button,
// the house ads' rotation and links, and the analytics hooks with their exact event names.
#include "support/AdsFixture.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"

using namespace tbtest;

// Mode 0 is reported as Parking and mode 2 as Pick&Drop, each followed directly by the stored
// level number: mode 2 with level 12 gives "CompleteLevel Pick&Drop12". Mode 1 sends neither
// event.
TEST_F(AdsScene, LevelAnalyticsNameTheModeAndTheLevel) {
    struct Case {
        int mode, level;
        const char* complete;
        const char* fail;
    } cases[] = {
        {0, 5, "CompleteLevel Parking5", "Fail_Level Parking5"},
        {2, 12, "CompleteLevel Pick&Drop12", "Fail_Level Pick&Drop12"},
        {1, 3, nullptr, nullptr},  // free mode sends nothing
    };
    scene("Panels", R"([{"name": "Complete", "active": false, "components": [{"type": "CompleteAnalytics"}]},
                        {"name": "Fail", "active": false, "components": [{"type": "FailAnalytics"}]}])");
    start("Panels");
    for (auto& c : cases) {
        // Events pile up over the cases, and the comparison below is with the whole list, so it
        // has to start empty.
        tb::EngineAnalytics::clearForTests();
        store.SetInt("MODE_Current", c.mode);
        store.SetInt("LVL_Current", c.level);
        // Activation is what sends the event. Both panels are switched off again afterwards so
        // that the next case activates them afresh, and the order here fixes the order expected in
        // the list.
        engine->findAny("Complete")->SetActive(true);
        engine->findAny("Fail")->SetActive(true);
        engine->findAny("Complete")->SetActive(false);
        engine->findAny("Fail")->SetActive(false);
        if (c.complete) {
            EXPECT_EQ(tb::EngineAnalytics::sent(), (std::vector<std::string>{c.complete, c.fail}));
        } else {
            EXPECT_TRUE(tb::EngineAnalytics::sent().empty());
        }
    }
}

namespace {
// Shared by the two level-win tests. The null in btns is an empty button slot the component must
// step over; Done becomes active when the component runs its nativeadsload listeners, which makes
// that moment visible.
const char* kWinPanel = R"([{"name": "Thing"},
  {"name": "Win", "active": false, "components": [
     {"type": "InterstitalAdsLevelWin", "waittime": 3, "btns": ["@Win/Next#Button", null],
      "nativeadsload": [{"target": "@Done", "op": "SetActive", "arg": true}]}],
   "children": [{"name": "Next", "components": [{"type": "Button"}]}]},
  {"name": "Done", "active": false}])";
}

// Timeline from the panel's activation: buttons locked at once, overlay at 3 s (waittime),
// interstitial at 5 s, overlay off and buttons free at 7 s. The steps add up to 2.95, 3.05, 4.95,
// 5.05, 6.95 and 7.05 s, one check on either side of each change.
TEST_F(AdsScene, LevelWinLocksItsButtonsAndShowsTheInterstitialInsideTheOverlayWithNetwork) {
    scene("Win", kWinPanel);
    start("Win");
    AdsController* ads = AdsController::Instance();
    // Lets the preload finish before the panel opens; otherwise interstitial 2 would not be ready
    // at its moment.
    step(3.0f);
    ASSERT_TRUE(ads->interstitial2 && ads->interstitial2->IsLoaded());
    tb::Button* next = engine->findAny("Win/Next")->GetComponent<tb::Button>();
    engine->findAny("Win")->SetActive(true);
    EXPECT_FALSE(next->interactable);
    step(2.95f);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
    step(0.1f);
    EXPECT_TRUE(ads->_LoadingScreen->activeSelf()) << "from second 3";
    step(1.9f);
    EXPECT_FALSE(sdk().presentation());
    step(0.1f);
    EXPECT_TRUE(sdk().presentation()) << "the interstitial at second 5";
    step(1.9f);
    EXPECT_TRUE(ads->_LoadingScreen->activeSelf());
    EXPECT_FALSE(next->interactable);
    step(0.1f);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf()) << "until second 7";
    EXPECT_TRUE(next->interactable);
    EXPECT_TRUE(engine->findAny("Done")->activeSelf());
}

// Offline, the ad step is skipped: the buttons unlock and the listeners run right after the 3 s
// wait, without the overlay. Closing the panel midway must undo both the lock and the overlay,
// since the sequence will not reach its own end.
TEST_F(AdsScene, LevelWinWithoutNetworkOnlyLocksForItsWaitAndAPanelClosedEarlyUnlocks) {
    tb::DeviceInfo::setInternetReachability(tb::NetworkReachability::NotReachable);
    scene("Win", kWinPanel);
    start("Win");
    AdsController* ads = AdsController::Instance();
    tb::Button* next = engine->findAny("Win/Next")->GetComponent<tb::Button>();
    engine->findAny("Win")->SetActive(true);
    step(2.95f);
    EXPECT_FALSE(next->interactable);
    step(0.1f);
    EXPECT_TRUE(next->interactable);
    EXPECT_TRUE(engine->findAny("Done")->activeSelf());
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());

    // With network, closed in the middle of the ad step: nothing stays locked or covered.
    tb::DeviceInfo::setInternetReachability(tb::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Switching the panel off and on starts the sequence from the beginning, this time with
    // network.
    engine->findAny("Win")->SetActive(false);
    engine->findAny("Win")->SetActive(true);
    // At 4 s the overlay has been up since second 3 and the interstitial is not due until second
    // 5, so the panel closes in the middle of the ad step.
    step(4.0f);
    ASSERT_TRUE(ads->_LoadingScreen->activeSelf());
    engine->findAny("Win")->SetActive(false);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
    EXPECT_TRUE(next->interactable);
}

// The panel opens with game time stopped, yet the interstitial's wait counts game time, so the
// component sets the scale to 1 for the sequence and back to 0 at its end. The checks fall at
// 0.25, 1.25 and 2.75 s after activation.
TEST_F(AdsScene, ThePausePanelsInterstitialRunsGameTimeForTwoAndAHalfSecondsThenStopsItAgain) {
    scene("Pause", R"([{"name": "Thing"}, {"name": "Overlay", "active": false},
        {"name": "Panel", "active": false, "components": [{"type": "pasue_CompleteAds", "Loading": "@Overlay"}]}])");
    start("Pause");
    AdsController* ads = AdsController::Instance();
    // The preload also counts game time, so it has to be done before the scale is set to 0.
    step(3.0f);
    tb::Time::setTimeScale(0);
    engine->findAny("Panel")->SetActive(true);
    EXPECT_TRUE(tb::Log::contains("ads"));
    step(0.25f);
    EXPECT_FLOAT_EQ(tb::Time::timeScale(), 1);
    EXPECT_TRUE(engine->findAny("Overlay")->activeSelf());
    step(1.0f);
    EXPECT_TRUE(sdk().presentation()) << "interstitial 2 after 1 s of game time";
    (void)ads;
    step(1.5f);
    EXPECT_FLOAT_EQ(tb::Time::timeScale(), 0);
    EXPECT_FALSE(engine->findAny("Overlay")->activeSelf());
}

TEST_F(AdsScene, TheRewardButtonPaysThroughTheVideoOrDirectlyWhenNoVideoCanPlay) {
    // The two buttons differ in rewardWithoutVideo: Refuel sets it and pays even when no video can
    // play, while Bonus leaves it out and then pays nothing. Both switch on the same object, so
    // the order of the taps matters.
    scene("Fuel", R"([{"name": "Thing"}, {"name": "Paid", "active": false},
        {"name": "Refuel", "components": [{"type": "Button"},
           {"type": "WatchVideo", "rewardWithoutVideo": true, "RewadFunction": [{"target": "@Paid", "op": "SetActive", "arg": true}]}]},
        {"name": "Bonus", "components": [{"type": "Button"},
           {"type": "WatchVideo", "RewadFunction": [{"target": "@Paid", "op": "SetActive", "arg": true}]}]}])");
    start("Fuel");
    tb::SceneObject* paid = engine->findAny("Paid");
    // Before the SDK is ready: the refuel pays at once, the bonus does nothing.
    engine->findAny("Bonus")->GetComponent<tb::Button>()->tap();
    // Gives a delayed payment the chance to show itself before the check that there was none.
    step(0.1f);
    EXPECT_FALSE(paid->activeSelf());
    engine->findAny("Refuel")->GetComponent<tb::Button>()->tap();
    // Checked with no step after the tap: without a video the reward is paid inside the tap
    // itself.
    EXPECT_TRUE(paid->activeSelf());
    // Ready: the refuel waits for the video, watched to the end.
    step(3.0f);
    // Undoes the first payment, so that the object becoming active again can only come from the
    // watched video.
    paid->SetActive(false);
    engine->findAny("Refuel")->GetComponent<tb::Button>()->tap();
    // Long enough for the 3 s wait before a rewarded video; the reward must still be outstanding
    // while the video is on screen.
    step(3.5f);
    EXPECT_TRUE(sdk().presentation());
    EXPECT_FALSE(paid->activeSelf());
    step(2.5f);
    EXPECT_TRUE(paid->activeSelf());
}

TEST_F(AdsScene, HouseBannerRotatesEveryThreeRealSecondsAndOpensTheShownGamesStorePage) {
    std::vector<std::string> opened;
    // Catches the addresses in a list instead of handing them to the platform.
    tb::Application::setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    AdsController* ads = readyAds();
    tb::SceneObject* house = ads->_CPBannerAd;
    auto* cp = house->GetComponent<BannerCp>();
    ASSERT_GE(cp->banner.size(), 3u);
    // Stays at 0 to the end of the test, so both house panels have to rotate by real time.
    tb::Time::setTimeScale(0);  // real seconds
    ads->ShowBannerCp(true);
    EXPECT_FALSE(ads->bannerView->onScreen()) << "the house banner never shares the screen with the standard one";
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(cp->cpcount);
        EXPECT_EQ(cp->cptitle->sprite, cp->banner[size_t(cp->cpcount)].gamebg);
        EXPECT_EQ(cp->Image1->sprite, cp->banner[size_t(cp->cpcount)].Image1);
        // Opened on the second entry, so a link that stuck to entry 0 would be noticed.
        if (cp->cpcount == 1) cp->GameOpenLink();
        step(3.0f);
    }
    // Four readings 3 s apart wrap from 2 to 0, which fits a list of exactly three entries; a
    // fourth banner in the template would change the last value.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://sister-games.example/store/apps/details?id=" + cp->banner[1].gamelink);
    // After the loop's last step the rotation stands at entry 1, so finding 0 after the
    // reactivation shows a real restart. ShowBanner in between brings the standard banner back, to
    // see it hidden a second time.
    ads->ShowBannerCp(false);
    ads->ShowBanner();
    ads->ShowBannerCp(true);
    EXPECT_EQ(cp->cpcount, 0) << "reactivation starts again at entry 0";
    EXPECT_FALSE(ads->bannerView->onScreen());
    // The native house panel rotates the same way.
    auto* native = ads->_CPNativeAd->GetComponent<NativeCp>();
    ads->ShowCPNative(true);
    EXPECT_EQ(native->ads->sprite, native->native[0].ads_sprite);
    step(3.0f);
    EXPECT_EQ(native->cpcount, 1);
    native->GameOpenLink();
    EXPECT_EQ(opened.back(), "https://sister-games.example/store/apps/details?id=" + native->native[1].gamelink);
}

TEST_F(AdsScene, StoreLinksCannotChangeTheAddress) {
    EXPECT_EQ(storeDetailsUrl("org.example.game"),
              "https://sister-games.example/store/apps/details?id=org.example.game");
    // Characters that could end the id or start another parameter or path are dropped, not
    // escaped: the ampersand, equals sign, space and slashes go, while letters, digits and dots
    // stay, leaving "xy1..z".
    EXPECT_EQ(storeDetailsUrl("x&y=1 /../z"), "https://sister-games.example/store/apps/details?id=xy1..z");
}

TEST_F(AdsScene, AnEmptyHouseAdListShowsNothingAndItsLinkDoesNothing) {
    std::vector<std::string> opened;
    tb::Application::setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    scene("House", R"([{"name": "Pic", "components": [{"type": "Image"}]},
        {"name": "Cp", "components": [{"type": "NativeCp", "native": [], "ads": "@Pic#Image"}]}])");
    start("House");
    // Longer than one 3 s rotation, so the empty list also goes through a change of entry, where
    // an index into it would be out of range.
    step(4.0f);
    engine->find("Cp")->GetComponent<NativeCp>()->GameOpenLink();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(tb::Log::contains("no house panels to show"));
}

TEST_F(AdsScene, NativeBannerPlacementPicksItsCornerAndOnlyActsWithNetwork) {
    AdsController* ads = readyAds();
    scene("Panel",
          R"([{"name": "Panel", "active": false, "components": [{"type": "NativeBanner", "bottomright": false}]}])");
    engine->loadScene("Panel", true);
    step(0.1f);
    // A value the placement would not pick, so that BottomLeft afterwards must come from
    // bottomright being false.
    ads->_NativeBannerPostions = AdsController::AdPosition::Top;
    engine->findAny("Panel")->SetActive(true);
    EXPECT_EQ(ads->_NativeBannerPostions, AdsController::AdPosition::BottomLeft);
    EXPECT_TRUE(ads->bannerViewNative->onScreen());
    EXPECT_FALSE(ads->bannerView->onScreen());
    engine->findAny("Panel")->SetActive(false);
    EXPECT_TRUE(ads->bannerView->onScreen()) << "the standard banner comes back";
    tb::DeviceInfo::setInternetReachability(tb::NetworkReachability::NotReachable);
    // The placement checks the network before it calls the manager. Calling ShowBannerNative
    // directly while offline would bring up the house panels.
    engine->findAny("Panel")->SetActive(true);
    EXPECT_FALSE(ads->_CPNativeAd->activeSelf()) << "without network nothing happens, not even house panels";
}

// An event sent before the dependency check has finished is dropped, not queued: "early" is still
// counted 0 times after the check has passed, while "BonusWatched" is counted once.
TEST_F(AdsScene, RemoteAnalyticsSendOnlyOnceTheDependencyCheckSaysSo) {
    tb::RemoteAnalytics::resetForTests();
    scene("R", R"([{"name": "Remote", "components": [{"type": "RemoteAnalyticsHandler"}]},
                   {"name": "Remote2", "components": [{"type": "RemoteAnalyticsHandler"}]}])");
    start("R");
    auto* handler = RemoteAnalyticsHandler::instance.get();
    ASSERT_NE(handler, nullptr);
    handler->_SendEvents("early");
    // The wait ends when the check is done; the step after it lets the handler take up the result
    // before its flag is read.
    tb::RemoteAnalytics::waitForCheck();
    step(0.1f);
    EXPECT_TRUE(handler->isRemoteAnalyticsEnabled);
    handler->_SendEvents("BonusWatched");
    EXPECT_EQ(tb::RemoteAnalytics::loggedCount("early"), 0);
    EXPECT_EQ(tb::RemoteAnalytics::loggedCount("BonusWatched"), 1);
    EXPECT_EQ(engine->find("Remote2"), nullptr) << "a second handler removes itself";
    // The analytics state is static and would carry over into later tests, so it is reset at the
    // end as well as at the start.
    tb::RemoteAnalytics::resetForTests();
    tb::EngineAnalytics::flush();
}
