// The ad manager: one instance from its template, the device gate, the preload sequence, the
// loading overlay, the backdrops, and every format's show, reload and reward.
#include "support/AdsFixture.hpp"

#include "platform/scene/Instantiate.hpp"

using namespace tbtest;
using tb::ads::AdPosition;

// The gate closes when the API level is exactly 27 and either the model is on the exclusion list
// or memory is below 600 MB. With an unlisted model at level 27, 599 MB closes it and 600 MB does
// not; at level 34 even 300 MB passes. Letter case counts in the model comparison, so "lumen x2"
// does not match "Lumen X2".
TEST_F(AdsScene, TheDeviceGateClosesOnlyForApi27WithAListedModelOrUnder600MB) {
    struct Case {
        const char* name;
        std::optional<int> api;  // nullopt: test mode, the level is not read
        const char* model;
        int mb;
        // Opposite in sense to DeviceInculdeExculde_Flag, which is true when ads may be requested;
        // hence the negations in the checks below.
        bool excluded;
    } cases[] = {
        {"27, listed", 27, "Lumen X2", 4096, true},
        {"28, listed", 28, "Lumen X2", 4096, false},
        {"27, not listed, 599 MB", 27, "Other Phone", 599, true},
        {"27, not listed, 600 MB", 27, "Other Phone", 600, false},
        {"27, listed in other letter case", 27, "lumen x2", 4096, false},
        {"34, 300 MB", 34, "Other Phone", 300, false},
        {"test mode, listed, 300 MB", std::nullopt, "Lumen X2", 300, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row, with the device values set before the ad manager is created,
        // so start-up reads this row's model, memory and API level.
        newEngine();
        sdk().settings() = quick();
        tb::DeviceInfo::setDeviceModel(c.model);
        tb::DeviceInfo::setSystemMemorySize(c.mb);
        if (c.api) tb::AndroidBridge::setApiLevel(*c.api);
        scene("Empty", R"([{"name": "Thing"}])");
        engine->loadFirstScene("Empty");
        AdsController* ads = AdsController::Instance();
        ASSERT_NE(ads, nullptr);
        // Set between creating the manager and the first step, so that start-up already sees it.
        // In the test-mode row the outcome is checked through BannerID, which must have become the
        // test unit.
        ads->TestAD = !c.api;
        step(3.0f);
        EXPECT_EQ(ads->DeviceModel, c.model);
        EXPECT_EQ(ads->DeviceInculdeExculde_Flag, !c.excluded);
        if (c.api) EXPECT_EQ(ads->_API_Level, std::to_string(*c.api));
        else EXPECT_EQ(ads->BannerID, tb::ads::kTestBannerUnit);
        // A closed gate: nothing is ever requested, and the native banner falls back to the house panels.
        EXPECT_EQ(ads->bannerView != nullptr, !c.excluded);
        EXPECT_EQ(ads->interstitial1 != nullptr, !c.excluded);
        if (c.excluded) {
            // With no native view to show, the call switches on both house objects. When a native
            // banner is loaded, the same call leaves _CPNativeAd off.
            ads->ShowBannerNative();
            EXPECT_TRUE(ads->_CPNativeAd->activeSelf());
            EXPECT_TRUE(ads->_CPBannerAd->activeSelf());
            EXPECT_EQ(ads->bannerViewNative, nullptr);
        }
    }
}

// An unreadable API level ends start-up before the SDK is initialised, but the gate flag stays
// true. The flag alone therefore does not tell whether ads can run; isAdmobInitialized has to be
// looked at as well.
TEST_F(AdsScene, AFailedApiReadEndsStartUpWithTheGateOpenAndNoAds) {
    tb::AndroidBridge::setApiLevel(std::nullopt);
    AdsController* ads = startWithAds();
    step(3.0f);
    EXPECT_TRUE(ads->DeviceInculdeExculde_Flag);
    EXPECT_FALSE(ads->isAdmobInitialized);
    EXPECT_EQ(ads->bannerView, nullptr);
    EXPECT_FALSE(tb::Log::contains("Initialization complete."));
}

TEST_F(AdsScene, InstanceMakesOneFromTheTemplateThatOutlivesSceneLoadsAndADuplicateRemovesItself) {
    scene("A", R"([{"name": "Thing"}])");
    // Scene B brings an ad manager of its own, which has to give way to the one that came over
    // from scene A.
    scene("B", R"([{"name": "Other"}, {"name": "SecondAds", "components": [{"type": "AdsController",
                   "_LoadingScreen": "@SecondAds", "ExculdeDevicesList": []}]}])");
    start("A");
    // existing() looks without creating, while Instance() builds the manager from the template on
    // first use, so this check must come before the first Instance() call.
    EXPECT_EQ(AdsController::existing(), nullptr);
    AdsController* first = AdsController::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AdsController::Instance(), first);
    EXPECT_EQ(first->object()->name, "AdsController");
    step(3.0f);
    // Kept to compare after the scene change: the same pointer shows that the manager did not
    // request its banner anew.
    auto banner = first->bannerView;
    ASSERT_TRUE(banner);
    engine->loadScene("B");
    step(0.5f);
    EXPECT_EQ(AdsController::Instance(), first);
    EXPECT_EQ(first->bannerView, banner) << "the first keeps its SDK objects";
    EXPECT_EQ(engine->find("SecondAds"), nullptr) << "the newcomer destroyed its own object";
    EXPECT_EQ(engine->findObjectsOfType<AdsController>().size(), 1u);
}

TEST_F(AdsScene, ABrokenOrMissingTemplateIsReportedWithFilePointerAndReason) {
    // BannerID is a number here where the component needs a string. The report has to name the
    // file and the JSON pointer of the bad value, /components/0/BannerID, and no half-built
    // manager may come out of Instance().
    dir.write("templates/AdsController.json",
              R"({"name": "AdsController", "components": [{"type": "AdsController", "BannerID": 5}]})");
    lib = std::make_shared<tb::ContentLibrary>(dir.path);
    engine->setSceneSource(lib);
    scene("Empty", R"([{"name": "Thing"}])");
    start("Empty");
    EXPECT_EQ(AdsController::Instance(), nullptr);
    EXPECT_TRUE(tb::Log::contains("AdsController.json"));
    EXPECT_TRUE(tb::Log::contains("/components/0/BannerID"));
    // The second half removes the template altogether; Instance() must again give null, and
    // callers have to cope with that.
    std::filesystem::remove(dir.path / "templates/AdsController.json");
    lib = std::make_shared<tb::ContentLibrary>(dir.path);
    EXPECT_EQ(AdsController::Instance(), nullptr);
    // The placements take their no-ad paths and never crash.
    scene("Panels", R"([{"name": "Init", "components": [{"type": "InitializeAds"}]},
                        {"name": "Native", "components": [{"type": "NativeBanner"}]}])");
    engine->loadScene("Panels");
    EXPECT_NO_THROW(step(0.5f));
}

// Counted from initialisation, the banner is due at 0.3 s, interstitial 1 at 0.6 s and the native
// banner at 1.5 s; interstitial 2 and the rewarded ad fall between. The steps add up to 0.05,
// 0.35, 0.65, 1.25 and 1.57 s of game time, so each check lies just past a request, and the 2 s
// with the time scale at 0 add nothing.
TEST_F(AdsScene, PreloadRequestsEveryFormat03sApartInGameTimeAndWaitsWhileTimeStands) {
    AdsController* ads = startWithAds();
    step(0.55f);  // initialisation completes at 0.5 s
    ASSERT_TRUE(ads->isAdmobInitialized);
    EXPECT_TRUE(tb::Log::contains("Initialization complete."));
    tb::Time::setTimeScale(0);
    step(2.0f);
    EXPECT_EQ(ads->bannerView, nullptr) << "game time stands still: so does the sequence";
    tb::Time::setTimeScale(1);
    step(0.3f);
    EXPECT_TRUE(ads->bannerView);
    EXPECT_FALSE(ads->interstitial1);
    step(0.3f);
    EXPECT_TRUE(ads->interstitial1);
    EXPECT_FALSE(ads->interstitial2);
    step(0.6f);
    EXPECT_TRUE(ads->rewardedAd);
    EXPECT_FALSE(ads->bannerViewNative);
    step(0.32f);  // 1.5 s of game time after initialisation: the native banner, loaded but hidden
    ASSERT_TRUE(ads->bannerViewNative);
    // Time for the last load to finish. The native banner must still be hidden afterwards, with
    // the backdrop flag set for the standard banner alone.
    step(0.5f);
    EXPECT_FALSE(ads->bannerViewNative->onScreen());
    EXPECT_TRUE(ads->bannerView->onScreen());
    EXPECT_TRUE(ads->showBannerAdBG);
    EXPECT_FALSE(ads->showNativeAdBG);
    EXPECT_GT(ads->width, 0);
    EXPECT_TRUE(tb::Log::contains("Banner ad loaded."));
    EXPECT_TRUE(tb::Log::contains("Nativebanner ad loaded."));
}

// The backdrop is 30 wider and 15 taller than the ad. Its vertical margin lies on the side away
// from the screen edge, so the rectangle touches the top or bottom; in the corners it touches the
// side edge as well.
TEST_F(AdsScene, BackdropsHugTheAnchorsEdgeAndCentreDrawsNothing) {
    AdsController* ads = startWithAds();
    // The odd width 1081 pins the integer halving: 1081 / 2 gives 540, then 540 - 320 - 15 = 205
    // for x. In the Bottom row x is 960 - 480 - 15 = 465 and y is 1080 - 165 = 915; in the
    // BottomRight row x is 1920 - 130 = 1790 and y is 1080 - 65 = 1015.
    struct Case {
        AdPosition at;
        int sw, sh;
        float w, h;
        tb::ScreenRect r;
    } cases[] = {
        {AdPosition::Top, 1081, 720, 640, 100, {540 - 320 - 15, 0, 670, 115}},
        {AdPosition::Bottom, 1920, 1080, 960, 150, {465, 915, 990, 165}},
        {AdPosition::TopLeft, 1920, 1080, 100, 50, {0, 0, 130, 65}},
        {AdPosition::TopRight, 1920, 1080, 100, 50, {1790, 0, 130, 65}},
        {AdPosition::BottomLeft, 1920, 1080, 100, 50, {0, 1015, 130, 65}},
        {AdPosition::BottomRight, 1920, 1080, 100, 50, {1790, 1015, 130, 65}},
    };
    for (auto& c : cases) {
        tb::ScreenRect r;
        ASSERT_TRUE(ads->backdropRect(c.at, c.w, c.h, c.sw, c.sh, r)) << int(c.at);
        EXPECT_FLOAT_EQ(r.x, c.r.x) << int(c.at);
        EXPECT_FLOAT_EQ(r.y, c.r.y) << int(c.at);
        EXPECT_FLOAT_EQ(r.width, c.r.width) << int(c.at);
        EXPECT_FLOAT_EQ(r.height, c.r.height) << int(c.at);
    }
    tb::ScreenRect r;
    // The centre has no edge to hug, so the function returns false to say that there is no
    // rectangle to draw.
    EXPECT_FALSE(ads->backdropRect(AdPosition::Center, 100, 50, 1920, 1080, r));
    // Centre with the flag set: the GUI pass draws nothing.
    ads->_BannerPostions = AdPosition::Center;
    ads->showBannerAdBG = true;
    step(1.0f / 60);
    EXPECT_TRUE(tb::GUI::commands().empty());
    // The flag is still set and only the anchor changes, which shows that the centre position was
    // what kept the GUI pass empty.
    ads->_BannerPostions = AdPosition::Top;
    step(1.0f / 60);
    EXPECT_EQ(tb::GUI::commands().size(), 1u);
}

TEST_F(AdsScene, TheOverlayLabelSaysWhatIsComing) {
    AdsController* ads = startWithAds();
    // The label is looked up as the first child of the overlay, so the order of children in the
    // template matters to this test.
    tb::Text* label = ads->_LoadingScreen->transform().children().front()->object()->GetComponent<tb::Text>();
    ASSERT_NE(label, nullptr);
    ads->ActiveUnActiveLoadingScreen(true);
    EXPECT_TRUE(ads->_LoadingScreen->activeSelf());
    EXPECT_EQ(label->text, AdsController::kRewardedLabel);
    ads->ActiveUnActiveLoadingScreen(false);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
    // Switching the overlay off also puts the general text back, so the reward wording does not
    // linger for the next use.
    EXPECT_EQ(label->text, "Advertisment Loading ......");
}

// Each slot holds one ad object that serves for one showing. Closing it destroys the object and
// requests another into the same slot; asking for an ad that is still loading shows nothing and
// replaces the request.
TEST_F(AdsScene, AnInterstitialShownReloadsAfterItClosesAndANotReadyShowRestartsTheLoad) {
    AdsController* ads = readyAds();
    // This copy keeps the old ad object reachable after the manager has replaced it, so that
    // destroyed() can be checked.
    auto shown = ads->interstitial2;
    ASSERT_TRUE(shown && shown->IsLoaded());
    ads->ShowInterstitial2();
    ASSERT_TRUE(sdk().presentation());
    EXPECT_TRUE(tb::AudioListener::pause()) << "the game is silent under the ad";
    step(1.2f);  // the simulated viewer closes it after its countdown
    EXPECT_FALSE(sdk().presentation());
    EXPECT_FALSE(tb::AudioListener::pause());
    EXPECT_TRUE(tb::Log::contains("Interstitial ad closed."));
    EXPECT_NE(ads->interstitial2, shown) << "a new ad is loading into slot 2";
    EXPECT_TRUE(shown->destroyed());
    step(0.5f);
    EXPECT_TRUE(ads->interstitial2->IsLoaded());

    // Twice while loading: each says so and restarts the load.
    ads->RequestInterstitial1();
    // No step runs between the request and the two shows, so the ad is surely still loading. The
    // first show starts a new request, which is not ready for the second show either, hence two
    // log lines.
    auto loading = ads->interstitial1;
    tb::Log::clear();
    ads->ShowInterstitial1();
    ads->ShowInterstitial1();
    step(1.0f / 60);
    int notReady = 0;
    for (auto& l : tb::Log::lines()) notReady += l == "Interstitial ad is not ready yet.";
    EXPECT_EQ(notReady, 2);
    EXPECT_NE(ads->interstitial1, loading);
    EXPECT_FALSE(sdk().presentation());

    // No network: nothing at all, not even a log line.
    tb::DeviceInfo::setInternetReachability(tb::NetworkReachability::NotReachable);
    // Cleared so that the search for "Interstitial" below sees this call's lines and not those of
    // the earlier shows.
    tb::Log::clear();
    auto before = ads->interstitial1;
    ads->ShowInterstitial1();
    step(0.1f);
    EXPECT_EQ(ads->interstitial1, before);
    EXPECT_FALSE(tb::Log::contains("Interstitial"));
}

TEST_F(AdsScene, ALoadFailureIsLoggedWithTheSdkTextAndTheNextShowLoadsAgain) {
    // Set before the manager starts, so the preloaded ads already fail.
    sdk().settings().fillRate = 0;
    AdsController* ads = readyAds();
    EXPECT_TRUE(tb::Log::contains("Interstitial ad failed to load with error: Code: 3, Message: No fill"));
    EXPECT_TRUE(tb::Log::contains("Banner ad failed to load with error: "));
    EXPECT_TRUE(tb::Log::contains("Reward ad failed to load."));
    // A failed ad stays in its slot and is not retried by itself; the next show finds it not ready
    // and puts a new request in its place.
    auto failed = ads->interstitial1;
    ads->ShowInterstitial1();
    step(0.1f);
    EXPECT_NE(ads->interstitial1, failed);
    EXPECT_FALSE(sdk().presentation());
}

namespace {
// A listener list that switches `target` on: the reward arriving is the object becoming active.
tb::ListenerList activates(tb::SceneObject* target) {
    tb::ListenerList l;
    l.add(target, "", "SetActive", tb::Value(true));
    return l;
}
int countLog(const std::string& line) {
    // Counts lines that contain the text, not whole-line matches, because the reward line goes on
    // after the part given here. A line with the text twice counts once.
    int n = 0;
    for (auto& l : tb::Log::lines()) n += l.find(line) != std::string::npos;
    return n;
}
}  // namespace

TEST_F(AdsScene, TheRewardedSequencePaysOnceOnlyWhenWatchedAndEvenWhileTheGameIsPaused) {
    AdsController* ads = readyAds();
    tb::SceneObject* paid = engine->find("Thing");
    paid->SetActive(false);
    tb::Time::setTimeScale(0);
    ads->WatchVideoFunc(activates(paid));
    EXPECT_TRUE(ads->_LoadingScreen->activeSelf());
    step(2.9f);
    EXPECT_FALSE(sdk().presentation());
    step(0.2f);
    ASSERT_TRUE(sdk().presentation()) << "3 s of real time, though the game stands still";
    step(1.0f);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
    EXPECT_FALSE(paid->activeSelf()) << "not yet watched to the end";
    step(1.2f);
    EXPECT_TRUE(paid->activeSelf());
    EXPECT_EQ(countLog("User earned Reward ad reward: "), 1);
    EXPECT_TRUE(tb::Log::contains("Reward ad closed."));
    step(0.5f);
    EXPECT_TRUE(ads->rewardedAd->IsLoaded()) << "closing started a new load";
    tb::Time::setTimeScale(1);

    // Closed early: no reward.
    sdk().settings().viewer = tb::ads::NetworkSettings::Viewer::Skip;
    paid->SetActive(false);
    // The first run logged "User earned", so without clearing, the check for its absence would
    // fail on the old line.
    tb::Log::clear();
    ads->WatchVideoFunc(activates(paid));
    step(6.0f);
    EXPECT_TRUE(tb::Log::contains("Reward ad closed."));
    EXPECT_FALSE(tb::Log::contains("User earned"));
    EXPECT_FALSE(paid->activeSelf());
}

TEST_F(AdsScene, NoRewardedVideoReadyMeansNothingHappensAtAll) {
    sdk().settings().fillRate = 0;
    AdsController* ads = readyAds();
    tb::SceneObject* paid = engine->find("Thing");
    paid->SetActive(false);
    // The number of reward listeners before the call. If the call left its listener attached
    // without showing a video, a later video would pay this reward too.
    const size_t hook = ads->OnUserEarnedRewardEvent.size();
    ads->WatchVideoFunc(activates(paid));
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
    step(5.0f);
    EXPECT_EQ(ads->OnUserEarnedRewardEvent.size(), hook);
    EXPECT_FALSE(paid->activeSelf());
    EXPECT_FALSE(ads->IsRewaredVideo());
}

// With an unknown network name the overlay still comes up, but it must go down again by 3.1 s
// without an ad. With the real name the ad is showing at 3.1 s and the overlay is down 3 s later.
TEST_F(AdsScene, TheNetworkNamedSequenceNeverLeavesItsOverlayUp) {
    AdsController* ads = readyAds();
    ads->ShowWatchVideoAD("Some Other Network");
    EXPECT_TRUE(ads->_RewardedLoading->activeSelf());
    step(3.1f);
    EXPECT_FALSE(sdk().presentation());
    EXPECT_FALSE(ads->_RewardedLoading->activeSelf());
    ads->ShowWatchVideoAD(std::string(tb::ads::kNetworkName));
    step(3.1f);
    EXPECT_TRUE(sdk().presentation());
    step(3.0f);
    EXPECT_FALSE(ads->_RewardedLoading->activeSelf());
}

// Showing the native banner hides the standard one and its backdrop and puts the house banner up;
// hiding it reverses these steps. The backdrop flags have to change together with the views,
// otherwise a backdrop would be drawn with no ad on it.
TEST_F(AdsScene, TheNativeBannerTakesTheStandardBannersPlaceAndGivesItBack) {
    AdsController* ads = readyAds();
    ads->ShowBannerNative();
    EXPECT_TRUE(ads->bannerViewNative->onScreen());
    EXPECT_TRUE(ads->showNativeAdBG);
    EXPECT_TRUE(ads->_CPBannerAd->activeSelf());
    EXPECT_FALSE(ads->_CPNativeAd->activeSelf());
    EXPECT_FALSE(ads->bannerView->onScreen());
    EXPECT_FALSE(ads->showBannerAdBG);
    ads->HideBannerNative();
    EXPECT_FALSE(ads->bannerViewNative->onScreen());
    EXPECT_FALSE(ads->_CPBannerAd->activeSelf());
    EXPECT_FALSE(ads->_CPNativeAd->activeSelf());
    EXPECT_TRUE(ads->bannerView->onScreen());
    EXPECT_TRUE(ads->showBannerAdBG);
    // Network down: the standard banner is not hidden, the native one falls back to the house panels.
    tb::DeviceInfo::setInternetReachability(tb::NetworkReachability::NotReachable);
    // Offline, HideBanner returns without touching the banner, so its backdrop flag stays true.
    ads->HideBanner();
    EXPECT_TRUE(ads->showBannerAdBG);
    ads->ShowBannerNative();
    EXPECT_TRUE(ads->_CPNativeAd->activeSelf());
    EXPECT_TRUE(ads->_CPBannerAd->activeSelf());
}

TEST_F(AdsScene, AnOverlayLeftBehindByAnEndedSceneDoesNotCoverTheNext) {
    AdsController* ads = readyAds();
    // Stands for a sequence cut off by a scene change. The manager and its overlay outlive the
    // scene, so the manager itself has to switch the overlay off when the next scene loads.
    ads->_LoadingScreen->SetActive(true);
    scene("Next", R"([{"name": "Other"}])");
    engine->loadScene("Next");
    step(0.1f);
    EXPECT_FALSE(ads->_LoadingScreen->activeSelf());
}
