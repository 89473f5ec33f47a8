// The autopilot through a whole parking level, headless: how many seconds of game the host
// simulates per second of wall clock, from the first frame of the driving scene to the complete
// panel. Building the scenes is not counted (bench_core measures that).
#include "BenchMain.hpp"
#include "app/Autopilot.hpp"
#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/ScenarioHooks.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "persistence/Playerprefz.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

constexpr double kLimit = 900;  // simulated seconds before the run counts as stuck

bool completePanelShown(const tb::Engine& engine) {
    const ParkingUI* hud = engine.findObjectOfType<ParkingUI>();
    return hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
}

void AutopilotParkingLevel(benchmark::State& state) {
    const int level = int(state.range(0));
    const auto dataDir = std::filesystem::temp_directory_path() / ("townbus-bench-autopilot-" + std::to_string(::getpid()));
    // One game for all runs, started from the first scene as a player's is (it leaves the audio
    // manager and the kept loading screen behind); each run loads the driving scene afresh.
    tb::GameOptions o;
    o.dataDir = dataDir;
    o.contentDir = TB_SOURCE_CONTENT;
    o.freshData = true;
    o.seed = 1;
    o.seedGiven = true;
    tb::Game game(o);
    game.start("Splash");
    tb::Engine& engine = game.engine();
    if (!engine.sceneSource() || !engine.sceneSource()->has("1")) {
        state.SkipWithError("there is no driving scene \"1\" in the content");
        return;
    }

    double simulated = 0;
    long long frames = 0;
    size_t components = 0;  // live in the driving scene and the town: what each frame walks
    for (auto _ : state) {
        state.PauseTiming();
        auto& prefs = tb::PrefStore::current();
        prefs.SetInt(Playerprefz::MODE_Current, 0);
        prefs.SetInt(Playerprefz::LVL_Current, level);
        prefs.SetInt(Playerprefz::LVL_Unlocked + "0", level);
        engine.time().timeScale = 1;
        const int built = engine.scenesBuilt();
        engine.loadScene("1");
        while (engine.scenesBuilt() == built) engine.frame(tb::HeadlessHost::kFrame);
        tb::ScenarioHooks::autopilot()(true);
        components = engine.allComponents().size();
        state.ResumeTiming();

        long long n = 0;
        tb::HeadlessHost::run(
            engine,
            [&] {
                if (completePanelShown(engine)) return false;
                tb::ScenarioHooks::beforeFrame()();
                ++n;
                return true;
            },
            (long long)(kLimit / tb::HeadlessHost::kFrame));

        state.PauseTiming();
        const bool done = completePanelShown(engine);
        tb::ScenarioHooks::autopilot()(false);
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the autopilot did not complete the level");
            break;
        }
        frames += n;
        simulated += double(n) * tb::HeadlessHost::kFrame;
    }
    game.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["speedup"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["components"] = double(components);
}
BENCHMARK(AutopilotParkingLevel)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

TB_BENCHMARK_MAIN()
