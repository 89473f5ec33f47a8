// Building the driving scene "1" and the town "2" it loads beside itself, from the committed
// content files: parsing, creating every object and component, resolving references, and the
// Awake/OnEnable of everything active (the level set opens the stored level). This is what a
// player waits for after the loading screen.
#include "BenchMain.hpp"
#include "app/Game.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

void BuildDrivingSceneAndTown(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / ("townbus-bench-scene-" + std::to_string(::getpid()));
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tb::GameOptions o;
        o.dataDir = dataDir;
        o.contentDir = TB_SOURCE_CONTENT;
        o.freshData = true;
        auto game = std::make_unique<tb::Game>(o);
        auto& prefs = tb::PrefStore::current();
        prefs.SetInt(Playerprefz::MODE_Current, 0);
        prefs.SetInt(Playerprefz::LVL_Current, 9);
        tb::Engine& engine = game->engine();
        state.ResumeTiming();

        game->start("1");
        // "2" is loaded additively when "1" is created; it is built by the end of the frame.
        while (engine.scenesBuilt() < 2) engine.frame(1.0f / 60);

        state.PauseTiming();
        objects = engine.objects().size();
        game->shutdown();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
    std::filesystem::remove_all(dataDir);
}

}  // namespace

BENCHMARK(BuildDrivingSceneAndTown)->Unit(benchmark::kMillisecond);

TB_BENCHMARK_MAIN()
