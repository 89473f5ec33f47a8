// The menu scene: building "MainMenu" from the committed content (parsing, every object and
// component, references, the menu rules and the Awake/OnEnable of everything active, with the
// showroom's buses and props), and one headless frame of the menu with every panel built, on the
// home screen and on the level list.
#include "app/Game.hpp"
#include "menus/MainMenuController.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Button.hpp"

#include "BenchMain.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

std::unique_ptr<tb::Game> newGame(const std::filesystem::path& dataDir) {
    tb::GameOptions o;
    o.dataDir = dataDir;
    o.contentDir = TB_SOURCE_CONTENT;
    o.freshData = true;
    auto game = std::make_unique<tb::Game>(o);
    tb::PrefStore::current().SetInt("privacy", 1);
    return game;
}

std::filesystem::path dataDir(const char* what) {
    return std::filesystem::temp_directory_path() /
        (std::string("townbus-bench-") + what + "-" + std::to_string(::getpid()));
}

void BuildMainMenu(benchmark::State& state) {
    const auto dir = dataDir("menu-build");
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = newGame(dir);
        state.ResumeTiming();

        game->start(Playerprefz::SCN_MainMenu);

        state.PauseTiming();
        objects = game->engine().objects().size();
        game->shutdown();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
    std::filesystem::remove_all(dir);
}

// state.range(0): 0 the home screen, 1 the parking level list.
void MenuFrame(benchmark::State& state) {
    const auto dir = dataDir("menu-frame");
    auto game = newGame(dir);
    game->start(Playerprefz::SCN_MainMenu);
    tb::Engine& engine = game->engine();
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);  // the ad manager settles
    if (state.range(0) == 1) {
        auto* menu = engine.findObjectOfType<MainMenuController>();
        menu->PlayBtn();
        menu->OnModeSelectionClick(0);
        for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60);
    }
    for (auto _ : state) engine.frame(1.0f / 60);
    state.counters["components"] = double(engine.allComponents().size());
    game->shutdown();
    game.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BuildMainMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

TB_BENCHMARK_MAIN()
