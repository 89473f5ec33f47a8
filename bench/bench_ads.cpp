// The ads SDK's main-thread queue: what a frame pays to run it, and whether events posted from
// worker threads all arrive.
#include "ads/AdsController.hpp"
#include "app/Game.hpp"
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/core/Engine.hpp"

#include "BenchMain.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <thread>

using namespace tb;
using namespace tb::ads;

// A frame with nothing posted: the cost every frame pays.
static void BM_SdkQueueIdleFrame(benchmark::State& state) {
    MobileAds sdk;
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        sdk.advanceTo(t);
        sdk.frameQueue();
    }
}
BENCHMARK(BM_SdkQueueIdleFrame);

// 10,000 events posted from four worker threads while the main thread drains frame by frame.
static void BM_SdkQueueTenThousandFromWorkers(benchmark::State& state) {
    size_t lost = 0;
    for (auto _ : state) {
        MobileAds sdk;
        std::atomic<int> ran{0};
        std::vector<std::thread> posters;
        for (int t = 0; t < 4; ++t)
            posters.emplace_back([&] {
                for (int i = 0; i < 2500; ++i)
                    sdk.ExecuteInUpdate([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            });
        size_t drained = 0;
        while (drained < 10000) drained += sdk.drainMainThreadQueue();
        for (auto& p : posters) p.join();
        drained += sdk.drainMainThreadQueue();
        if (ran.load() != 10000 || drained != 10000) ++lost;
    }
    state.counters["runs_with_loss"] = double(lost);
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_SdkQueueTenThousandFromWorkers)->Unit(benchmark::kMillisecond);

// What a frame of the game pays for ads once every format is loaded: the SDK's queue phase, the
// ad manager's Update and its GUI pass drawing both backdrops. Target: under 5 us.
static void BM_AdManagerFrameAllFormatsLoaded(benchmark::State& state) {
    NetworkSettings& net = MobileAds::defaultSettings();
    net.fillRate = 1;
    net.latencyMin = net.latencyMax = 0.2;
    tb::GameOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / ("townbus-bench-ads-" + std::to_string(::getpid()));
    o.contentDir = TB_SOURCE_CONTENT;
    o.freshData = true;
    tb::Game game(o);
    game.start("Splash");  // its InitializeAds makes the ad manager
    tb::Engine& engine = game.engine();
    MobileAds& sdk = MobileAds::of(engine);
    AdsController* ads = nullptr;
    for (int i = 0; i < 600; ++i) {
        engine.frame(1.0f / 60);
        ads = AdsController::existing();
        if (ads && ads->bannerView && ads->bannerView->isLoaded() && ads->bannerViewNative &&
            ads->bannerViewNative->isLoaded() && ads->interstitial1 && ads->interstitial1->IsLoaded() &&
            ads->interstitial2 && ads->interstitial2->IsLoaded() && ads->rewardedAd && ads->rewardedAd->IsLoaded())
            break;
        ads = nullptr;
    }
    if (!ads) {
        state.SkipWithError("the formats did not all load");
        return;
    }
    ads->showNativeAdBG = true;  // both backdrops drawn
    tb::TimeState& time = engine.time();
    for (auto _ : state) {
        ++time.frameCount;
        time.unscaledTime += 1.0 / 60;
        sdk.frameQueue();
        ads->Update();
        ads->OnGUI();
    }
    game.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
}
BENCHMARK(BM_AdManagerFrameAllFormatsLoaded);

TB_BENCHMARK_MAIN()
