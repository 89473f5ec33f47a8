// The autopilot through whole levels, headless: how many seconds of game the host simulates per
// second of wall clock, from the first frame of the driving scene to the complete panel. One
// row per level benchmarked; each is named after its mode and takes the level as its argument.
// After the timed runs, one more run of each level prints its frame profile, phase by phase.
#include "BenchLevels.hpp"
#include "BenchMain.hpp"

#include <benchmark/benchmark.h>

namespace {

struct LevelBench {
    const char* name;
    int mode;
    int level;
};

constexpr LevelBench kLevels[] = {
    {"AutopilotParkingLevel", tbtest::kParking, 1},
    {"AutopilotPickDropLevel", tbtest::kPickDrop, 0},
};

const bool registered = [] {
    for (const LevelBench& b : kLevels)
        benchmark::RegisterBenchmark(
            b.name, [b](benchmark::State& state) { tb::bench::autopilotLevel(state, b.mode, int(state.range(0))); })
            ->Arg(b.level)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    return true;
}();

}  // namespace

TB_BENCHMARK_MAIN()
