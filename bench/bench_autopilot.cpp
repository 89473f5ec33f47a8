// The autopilot through a whole parking level, headless: how many seconds of game the host
// simulates per second of wall clock, from the first frame of the driving scene to the complete
// panel. Building the scenes is not counted (bench_core measures that).
#include "BenchLevels.hpp"
#include "BenchMain.hpp"

#include <benchmark/benchmark.h>

namespace {

void AutopilotParkingLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    tb::bench::LevelGame game("autopilot");
    if (!game.hasDrivingScene()) {
        state.SkipWithError("there is no driving scene \"1\" in the content");
        return;
    }
    double simulated = 0;
    long long frames = 0;
    size_t components = 0;  // live in the driving scene and the town: what each frame walks
    for (auto _ : state) {
        state.PauseTiming();
        game.startLevel(tb::bench::LevelGame::kParking, level, level);
        components = game.engine().allComponents().size();
        state.ResumeTiming();

        const long long n = game.driveToEnd();

        state.PauseTiming();
        const bool done = game.finishLevel();
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the autopilot did not complete the level");
            break;
        }
        frames += n;
        simulated += double(n) * tb::HeadlessHost::kFrame;
    }
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["speedup"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["components"] = double(components);
}
BENCHMARK(AutopilotParkingLevel)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

TB_BENCHMARK_MAIN()
