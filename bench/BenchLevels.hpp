#pragma once
// What the headless benchmarks that play whole levels share: the level-run harness's game
// (tests/support/LevelRun.hpp), started from the first scene as a player's is, and one loop
// that lets the autopilot drive a level from the first frame of the driving scene to the
// complete panel, run by run, loading the driving scene afresh each time. Building the scenes is
// not counted (bench_core measures that).
#include "app/HeadlessHost.hpp"
#include "platform/core/Engine.hpp"
#include "support/LevelRun.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tb::bench {

// Counters: seconds of game per run (simulated_s), seconds of game per second of wall clock
// (speedup), frames per run and the components live in the driving scene and the town, which
// is what each frame walks.
inline void autopilotLevel(benchmark::State& state, int mode, int level) {
    tbtest::LevelGame game;
    game.start("Splash");
    if (!game.hasDrivingScene()) {
        state.SkipWithError("there is no driving scene \"1\" in the content");
        return;
    }
    double simulated = 0;
    long long frames = 0;
    size_t components = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.startLevel(mode, level, level);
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
        simulated += double(n) * HeadlessHost::kFrame;
    }
    if (frames > 0) {
        // Where the frames' time goes, phase by phase, on a run of its own: the profile's clock
        // reads cost a little of each phase.
        FrameProfile profile;
        game.startLevel(mode, level, level);
        game.engine().setProfile(&profile);
        game.driveToEnd();
        game.engine().setProfile(nullptr);
        game.finishLevel();
        std::printf("Frame profile, mode %d level %d, autopilot:\n%s", mode, level, profile.table().c_str());
    }
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["speedup"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["components"] = double(components);
}

}  // namespace tb::bench
