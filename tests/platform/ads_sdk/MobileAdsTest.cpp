// The simulated ad network: workers, latency, fill, errors, the main-thread queue, handles after
// destroy, and full-screen ads that pay a reward only when watched to the end.
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/device/Application.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace tb;
using namespace tb::ads;

namespace {

// Equal latency limits make timing exact: a load started at clock t is due at t + 1. Every valid
// load is filled, and the Player viewer leaves closing an ad to the test.
NetworkSettings quickNetwork() {
    NetworkSettings s;
    s.initDelay = 0.5;
    s.latencyMin = s.latencyMax = 1.0;
    s.fillRate = 1.0;
    s.interstitialCountdown = 5;
    s.rewardedLength = 10;
    s.viewer = NetworkSettings::Viewer::Player;
    return s;
}

// The SDK on its own, with its clock moved by hand.
struct Network {
    MobileAds sdk;
    double t = 0;
    explicit Network(NetworkSettings s = quickNetwork()) : sdk(s) {}
    // One frame at clock `seconds`: workers finish what is due, the queue runs.
    size_t frameAt(double seconds) {
        // The clock moves first, since that decides which work is due. settle() then waits for the
        // workers; without it the checks after a frame would race with them.
        t = seconds;
        sdk.advanceTo(seconds);
        sdk.settle();
        sdk.frameQueue();
        // What the workers posted while the frame ran arrives in the next one.
        sdk.settle();
        // The returned number is that of this last drain alone.
        return sdk.drainMainThreadQueue();
    }
};

}  // namespace

TEST(AdUnitIds, FormIsPrefixSixteenDigitsSlashTenDigits) {
    // Only the shape of an id is judged here, so another network's prefix passes. Such an id is
    // turned down later, when an ad is loaded with it.
    struct Case {
        const char* id;
        bool ok;
    } cases[] = {
        {kTestBannerUnit, true},
        {"pbl-pub-1234567890123456/1234567890", true},
        {"other-net-pub-1234567890123456/1234567890", true},
        {"", false},
        {"pbl-pub-123456789012345/1234567890", false},   // 15 digits
        {"pbl-pub-1234567890123456/123456789", false},   // 9 digits
        {"pbl-pub-1234567890123456-1234567890", false},  // no slash
        {"PBL-pub-1234567890123456/1234567890", false},  // upper case prefix
        {"-pub-1234567890123456/1234567890", false},     // no prefix
        {"pbl-pub-12345678901234x6/1234567890", false},
    };
    for (auto& c : cases) EXPECT_EQ(isUnitIdForm(c.id), c.ok) << c.id;
    // The network's own test units are all of its own prefix.
    for (const char* id : {kTestBannerUnit, kTestInterstitialUnit, kTestRewardedUnit})
        EXPECT_EQ(std::string(id).rfind(kUnitPrefix, 0), 0u);
}

TEST(MobileAdsInit, CompletesOnAWorkerAfterTheDelay) {
    Network n;
    // Atomic because a worker sets it. The thread id is written before done, so once done reads
    // true the id can be read here as well.
    std::atomic<bool> done{false};
    std::thread::id caller;
    n.sdk.Initialize([&](const InitializationStatus&) {
        caller = std::this_thread::get_id();
        done = true;
    });
    n.frameAt(0.4);
    EXPECT_FALSE(done);
    EXPECT_FALSE(n.sdk.initialized());
    n.frameAt(0.5);
    EXPECT_TRUE(done);
    EXPECT_TRUE(n.sdk.initialized());
    // The completion callback runs on the worker and not through the queue. A handler that touches
    // game state has to pass the work on with ExecuteInUpdate.
    EXPECT_NE(caller, std::this_thread::get_id());
}

TEST(MobileAdsLoad, ArrivesAfterTheLatencyOnlyThroughTheQueueInOrder) {
    Network n;
    auto a = n.sdk.createInterstitial(kTestInterstitialUnit);
    auto b = n.sdk.createInterstitial(kTestInterstitialUnit);
    std::vector<std::string> order;
    a->OnAdLoaded = [&] { order.push_back("a"); };
    b->OnAdLoaded = [&] { order.push_back("b"); };
    // Started at clock 0, so it is due at 1.0. The frame at 0.9 must find neither load finished.
    a->LoadAd({});
    n.frameAt(0.25);
    b->LoadAd({});  // due at 1.25
    n.frameAt(0.9);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(a->loading());
    // Both are due now: the workers post them, but nothing reaches the game outside the drain.
    n.sdk.advanceTo(2.0);
    n.sdk.settle();
    EXPECT_TRUE(order.empty());
    // Both results wait in the queue although their callbacks have not run. The steps are made by
    // hand here because frameAt would also have drained the queue.
    EXPECT_EQ(n.sdk.queuedActions(), 2u);
    n.sdk.drainMainThreadQueue();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(b->IsLoaded());
}

TEST(MobileAdsLoad, FailuresCarryTheirCodeAndMessage) {
    // The first two cases have a valid id and fail through the network. The others have a
    // reachable network that fills everything, so only the id can be the cause.
    struct Case {
        const char* name;
        std::string unit;
        double fill;
        bool reachable;
        AdErrorCode code;
        const char* text;
    } cases[] = {
        {"no fill", kTestInterstitialUnit, 0.0, true, AdErrorCode::NoFill, "No fill"},
        {"offline", kTestInterstitialUnit, 1.0, false, AdErrorCode::NetworkError, "Network error"},
        {"empty id", "", 1.0, true, AdErrorCode::InvalidRequest, "ad unit id is empty"},
        {"not an id", "banner", 1.0, true, AdErrorCode::InvalidRequest, "is not an ad unit id"},
        {"other network", "xyz-pub-1234567890123456/1234567890", 1.0, true, AdErrorCode::InvalidRequest,
         "does not belong to this network"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkSettings s = quickNetwork();
        s.fillRate = c.fill;
        s.reachable = c.reachable;
        Network n(s);
        auto ad = n.sdk.createInterstitial(c.unit);
        std::optional<AdError> got;
        bool loaded = false;
        ad->OnAdFailedToLoad = [&](const AdError& e) { got = e; };
        ad->OnAdLoaded = [&] { loaded = true; };
        ad->LoadAd({});
        // Bad ids are also looked for only at this point: the failure comes through the callback,
        // and LoadAd itself need not report anything.
        n.frameAt(1.0);
        ASSERT_TRUE(got);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(ad->IsLoaded());
        EXPECT_EQ(got->code, c.code);
        EXPECT_NE(got->toString().find(c.text), std::string::npos) << got->toString();
        // rfind with position 0 looks only at the start of the string, so this is a starts-with
        // test on the code and message format.
        EXPECT_EQ(got->toString().rfind("Code: " + std::to_string(int(c.code)) + ", Message: ", 0), 0u);
    }
}

TEST(MobileAdsLoad, FillRateIsAShareOfLoadsAndASeedRepeatsThem) {
    // Runs 200 loads on a new network and returns one letter for each result in order of arrival,
    // L for loaded and F for failed.
    auto outcomes = [](uint64_t seed) {
        NetworkSettings s = quickNetwork();
        s.fillRate = 0.5;
        s.seed = seed;
        Network n(s);
        // Keeps the handles alive until the results are in, because a handle that is dropped takes
        // its pending load with it.
        std::vector<std::shared_ptr<RewardedAd>> ads;
        std::string out;
        for (int i = 0; i < 200; ++i) {
            auto ad = n.sdk.createRewarded(kTestRewardedUnit);
            ad->OnAdLoaded = [&out] { out += 'L'; };
            ad->OnAdFailedToLoad = [&out](const AdError&) { out += 'F'; };
            ad->LoadAd({});
            ads.push_back(ad);
        }
        n.frameAt(1.0);
        return out;
    };
    const std::string a = outcomes(7), b = outcomes(7);
    ASSERT_EQ(a.size(), 200u);
    // Comparing the whole strings demands the same result at the same place, not just the same
    // number of fills.
    EXPECT_EQ(a, b);
    const auto filled = std::count(a.begin(), a.end(), 'L');
    // Half of 200 is 100, with a standard deviation of about 7. Limits of 60 and 140 lie more than
    // five deviations away, so an ordinary seed stays well inside them.
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
}

TEST(MobileAdsHandles, DestroyedOrReloadedHandlesGetNoStaleEvents) {
    Network n;
    auto gone = n.sdk.createInterstitial(kTestInterstitialUnit);
    auto again = n.sdk.createInterstitial(kTestInterstitialUnit);
    int goneEvents = 0, againLoads = 0;
    gone->OnAdLoaded = [&] { ++goneEvents; };
    gone->OnAdFailedToLoad = [&](const AdError&) { ++goneEvents; };
    again->OnAdLoaded = [&] { ++againLoads; };
    gone->LoadAd({});
    again->LoadAd({});
    // Both loads are due at 1.0. At 0.5 one handle is destroyed and the other starts again, which
    // moves its due time to 1.5. The frame at 1.2 would show a stale result, and the one at 1.5
    // the single valid one.
    n.frameAt(0.5);
    gone->Destroy();
    again->LoadAd({});  // the first load is discarded
    n.frameAt(1.2);
    EXPECT_EQ(againLoads, 0);
    n.frameAt(1.5);
    EXPECT_EQ(goneEvents, 0);
    EXPECT_EQ(againLoads, 1);
    // A destroyed handle does nothing, says so, and never crashes.
    Log::clear();
    gone->LoadAd({});
    gone->Show();
    EXPECT_TRUE(Log::contains("destroyed is ignored"));
    EXPECT_FALSE(gone->IsLoaded());
    EXPECT_FALSE(n.sdk.presentation());
    // A handle the game drops goes away with its pending load.
    auto dropped = n.sdk.createRewarded(kTestRewardedUnit);
    dropped->LoadAd({});
    // The load was started at 1.5 and is due at 2.5, so the frame at 3.0 passes the moment at
    // which a result would look for its vanished handle.
    dropped.reset();
    EXPECT_NO_THROW(n.frameAt(3.0));
}

TEST(MobileAdsBanner, ShowsItselfOnceLoadedUnlessHiddenAndMeasuresInPixels) {
    Network n;
    auto shown = n.sdk.createBanner(kTestBannerUnit, AdSize::Banner(), AdPosition::Bottom);
    auto hidden = n.sdk.createBanner(kTestBannerUnit, AdSize::MediumRectangle(), AdPosition::BottomLeft);
    int loaded = 0, paid = 0;
    shown->OnBannerAdLoaded = [&] { ++loaded; };
    shown->OnAdPaid = [&](const AdValue& v) {
        ++paid;
        EXPECT_EQ(v.currencyCode, "USD");
        EXPECT_GT(v.value, 0);
    };
    shown->LoadAd({});
    hidden->LoadAd({});
    // Hidden while the load is still under way: the wish must survive the load's arrival. Show()
    // then needs no new load.
    hidden->Hide();
    n.frameAt(1.0);
    // A second frame lets events that follow the load arrive, so the counts of exactly one also
    // catch repeats.
    n.frameAt(1.1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(shown->onScreen());
    EXPECT_FALSE(hidden->onScreen());
    hidden->Show();
    EXPECT_TRUE(hidden->onScreen());
    // The screen's scale cancels out in the ratio, 320 / 50 = 6.4, so the check holds at any
    // density. The next line only asks that the scale is not below 1.
    EXPECT_FLOAT_EQ(shown->GetWidthInPixels() / shown->GetHeightInPixels(), 320.0f / 50.0f);
    EXPECT_GE(shown->GetWidthInPixels(), 320.0f);
    shown->SetPosition(AdPosition::Top);
    EXPECT_EQ(shown->position(), AdPosition::Top);
    // A hidden banner still counts as one of the network's banners.
    EXPECT_EQ(n.sdk.banners().size(), 2u);
    hidden->Destroy();
    EXPECT_FALSE(hidden->onScreen());
}

TEST(MobileAdsBanner, ATapOpensOnlyTheAdvertisersWebPageThenReports) {
    Engine engine;  // whose URL opener it is
    Network n;
    std::vector<std::string> opened;
    // The opener only records addresses, so the tap starts no browser.
    Application::setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    auto b = n.sdk.createBanner(kTestBannerUnit, AdSize::Banner(), AdPosition::Top);
    std::vector<std::string> events;
    b->OnAdOpening = [&] { events.push_back("opening"); };
    b->OnAdClosed = [&] { events.push_back("closed"); };
    // The single recorded address further down proves that this early tap opened nothing.
    b->Click();  // not loaded yet: nothing
    b->LoadAd({});
    n.frameAt(1.0);
    b->Click();
    // The tap's events are delivered through the queue, so a frame must pass before they are
    // checked.
    n.frameAt(1.1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST(MobileAdsFullScreen, InterstitialClosesOnlyAfterItsCountdownAndSilencesTheGame) {
    Network n;
    // The pause flag is global and may be left over from another test, so it is set to a known
    // state before the ad changes it.
    AudioListener::setPause(false);
    auto ad = n.sdk.createInterstitial(kTestInterstitialUnit);
    std::vector<std::string> events;
    ad->OnAdOpening = [&] { events.push_back("opening"); };
    ad->OnPaidEvent = [&](const AdValue&) { events.push_back("paid"); };
    ad->OnAdClosed = [&] { events.push_back("closed"); };
    ad->Show();  // not loaded: nothing
    EXPECT_FALSE(n.sdk.presentation());
    ad->LoadAd({});
    n.frameAt(1.0);
    ASSERT_TRUE(ad->IsLoaded());
    // Shown at 1.0 with a countdown of 5, so it may be closed from 6.0 on: 5.9 is refused and 6.0
    // accepted.
    ad->Show();
    ASSERT_TRUE(n.sdk.presentation());
    EXPECT_FALSE(ad->IsLoaded());  // shown once
    EXPECT_TRUE(AudioListener::pause());
    n.frameAt(5.9);
    EXPECT_FALSE(n.sdk.canClosePresentation());
    // Asking too early is ignored and not remembered; the ad is still up, and a second call is
    // needed at 6.0.
    n.sdk.closePresentation();
    EXPECT_TRUE(n.sdk.presentation());
    n.frameAt(6.0);
    EXPECT_TRUE(n.sdk.canClosePresentation());
    n.sdk.closePresentation();
    // The closed event comes through the queue, so this frame is needed before the order of events
    // can be compared.
    n.frameAt(6.1);
    EXPECT_FALSE(n.sdk.presentation());
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "paid", "closed"}));
}

TEST(MobileAdsFullScreen, RewardOnlyWhenWatchedToTheEndAndOnce) {
    // The ad lasts 10 seconds and is shown at 1.0, so it is fully watched at 11.0. Closing at 4.0
    // earns nothing and at 12.0 one reward. closeAt is 0 for the simulated viewers, who end the ad
    // themselves.
    struct Case {
        const char* name;
        NetworkSettings::Viewer viewer;
        double closeAt;  // the player closes (Player viewer)
        int rewards;
    } cases[] = {
        {"closed early", NetworkSettings::Viewer::Player, 4.0, 0},
        {"watched, then closed", NetworkSettings::Viewer::Player, 12.0, 1},
        {"simulated viewer watches", NetworkSettings::Viewer::Watch, 0, 1},
        {"simulated viewer skips", NetworkSettings::Viewer::Skip, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkSettings s = quickNetwork();
        s.viewer = c.viewer;
        Network n(s);
        auto ad = n.sdk.createRewarded(kTestRewardedUnit);
        int rewards = 0, closed = 0;
        ad->OnUserEarnedReward = [&](const Reward& r) {
            ++rewards;
            EXPECT_GT(r.amount, 0);
        };
        ad->OnAdClosed = [&] {
            ++closed;
            // The screen must already be free when the handler runs, so a handler that goes on
            // with the game finds no ad in the way.
            EXPECT_FALSE(n.sdk.presentation());
        };
        ad->LoadAd({});
        n.frameAt(1.0);
        ad->Show();
        // Steps of 0.25 are exact in binary, so t meets 4.0 and 12.0 exactly. From closeAt on the
        // close is requested at every step, which also shows that repeated requests still give one
        // closed event.
        for (double t = 1.0; t < 20.0; t += 0.25) {
            n.frameAt(t);
            if (c.closeAt > 0 && t >= c.closeAt) n.sdk.closePresentation();
        }
        n.frameAt(20.0);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(closed, 1);
        // Showing the spent ad again reports a failure, never a second reward.
        std::optional<AdError> failed;
        // Set only now, so the failure can come only from the second Show().
        ad->OnAdFailedToShow = [&](const AdError& e) { failed = e; };
        ad->Show();
        n.frameAt(21.0);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, AdErrorCode::NotReady);
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST(MobileAdsFullScreen, DestroyingTheAdOnScreenEndsItSilentlyAndRestoresSound) {
    Network n;
    AudioListener::setPause(false);
    auto ad = n.sdk.createInterstitial(kTestInterstitialUnit);
    bool closed = false;
    ad->OnAdClosed = [&] { closed = true; };
    ad->LoadAd({});
    n.frameAt(1.0);
    ad->Show();
    // Destroying skips OnAdClosed, so code that waits for that event to continue will not get it.
    // The presentation and the paused sound must still be undone, or the game would stay mute.
    ad->Destroy();
    n.frameAt(2.0);
    EXPECT_FALSE(n.sdk.presentation());
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(closed);
}

TEST(MobileAdsQueue, ActionsPostedFromManyThreadsRunOnceEachInTheirOrder) {
    MobileAds sdk(quickNetwork());
    constexpr int kThreads = 8, kEach = 1250;
    // Each posting thread has its own list, but the lists are written only by the actions, which
    // run on the draining thread. That is why they need no lock, and they are all created before
    // any thread starts.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            // t and i are captured by value, since the action runs after the loop has moved on.
            for (int i = 0; i < kEach; ++i) sdk.ExecuteInUpdate([&seen, t, i] { seen[size_t(t)].push_back(i); });
        });
    size_t ran = 0;
    // The main thread drains while they post.
    while (ran < size_t(kThreads * kEach)) ran += sdk.drainMainThreadQueue();
    for (auto& p : posters) p.join();
    // With the posters finished, anything left over would be an action queued twice.
    EXPECT_EQ(sdk.drainMainThreadQueue(), 0u);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), size_t(kEach));
        // Order is promised for each thread's own actions only; how the threads interleave is left
        // open.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(s[size_t(i)], i);
    }
}

TEST(MobileAdsQueue, AnActionPostedByAnActionWaitsForTheNextFrame) {
    MobileAds sdk(quickNetwork());
    std::vector<int> order;
    sdk.ExecuteInUpdate([&] {
        order.push_back(1);
        sdk.ExecuteInUpdate([&] { order.push_back(3); });
    });
    sdk.ExecuteInUpdate([&] { order.push_back(2); });
    // A drain runs only what was queued when it began, here two actions, although the first posts
    // a third meanwhile. Otherwise an action that posts itself again would keep one frame running
    // forever.
    EXPECT_EQ(sdk.drainMainThreadQueue(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    sdk.drainMainThreadQueue();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MobileAdsEngine, TheEngineRunsTheQueueDuringItsFrameOnItsRealClock) {
    Engine engine;
    MobileAds& sdk = MobileAds::of(engine);
    // Asking twice for the same engine must give the same SDK, or callbacks could be posted to a
    // queue that the frames never run.
    EXPECT_EQ(&sdk, &MobileAds::of(engine));
    // Set before Initialize, because the delay in these settings decides when it completes.
    sdk.settings() = quickNetwork();
    bool ready = false;
    // The outer callback runs on a worker and only posts. ready is set by the queued action on the
    // main thread, so a plain bool will do.
    sdk.Initialize([&](const InitializationStatus&) { sdk.ExecuteInUpdate([&] { ready = true; }); });
    // Game time stands still; the SDK's clock is real time and keeps going.
    engine.time().timeScale = 0;
    // 60 frames of 1/60 second make one second, twice the delay of 0.5. About 30 frames should be
    // enough, and the limit stops the test if the event never comes.
    for (int i = 0; i < 60 && !ready; ++i) {
        engine.frame(1.0f / 60);
        // Waits for the workers after each frame, so the result depends on the SDK's clock and not
        // on how fast the machine runs the loop.
        sdk.settle();
    }
    EXPECT_TRUE(ready);
    EXPECT_GE(sdk.now(), 0.5);
}
