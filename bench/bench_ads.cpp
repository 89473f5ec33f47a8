// The ads SDK's main-thread queue: what a frame pays to run it, and whether events posted from
// worker threads all arrive.
#include "platform/ads_sdk/MobileAds.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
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
                for (int i = 0; i < 2500; ++i) sdk.ExecuteInUpdate([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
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

BENCHMARK_MAIN();
