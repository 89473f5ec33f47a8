#pragma once
// What the headless benchmarks that play whole levels share: one game, started from the first
// scene as a player's is (it leaves the audio manager and the kept loading screen behind), in a
// data folder of its own; each run loads the driving scene afresh at a level and lets the
// autopilot drive it to the complete panel.
#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/ScenarioHooks.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace tb::bench {

class LevelGame {
public:
    static constexpr int kParking = 0, kPickDrop = 2;  // the modes' numbers in the saved progress
    static constexpr double kLimit = 900;              // game seconds before a run counts as stuck

    // `tag` names the data folder under the temporary folder; the folder goes with the game.
    explicit LevelGame(const std::string& tag)
        : dataDir_(std::filesystem::temp_directory_path() /
                   ("townbus-bench-" + tag + "-" + std::to_string(::getpid()))),
          game_(options(dataDir_)) {
        game_.start("Splash");
    }
    ~LevelGame() {
        game_.shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    LevelGame(const LevelGame&) = delete;
    LevelGame& operator=(const LevelGame&) = delete;

    Engine& engine() { return game_.engine(); }
    bool hasDrivingScene() { return engine().sceneSource() && engine().sceneSource()->has("1"); }

    // Loads the driving scene at `level` of `mode` with every level up to `unlocked` open, runs
    // frames until it is built and switches the autopilot on.
    void startLevel(int mode, int level, int unlocked) {
        auto& prefs = PrefStore::current();
        prefs.SetInt(Playerprefz::MODE_Current, mode);
        prefs.SetInt(Playerprefz::LVL_Current, level);
        prefs.SetInt(Playerprefz::LVL_Unlocked + std::to_string(mode), unlocked);
        Engine& e = engine();
        e.time().timeScale = 1;
        const int built = e.scenesBuilt();
        e.loadScene("1");
        while (e.scenesBuilt() == built) e.frame(HeadlessHost::kFrame);
        ScenarioHooks::autopilot()(true);
    }

    // Frames at the headless host's pace until the complete panel shows or kLimit game seconds
    // passed; returns the frames run.
    long long driveToEnd() {
        long long n = 0;
        HeadlessHost::run(
            engine(),
            [&] {
                if (completePanelShown()) return false;
                ScenarioHooks::beforeFrame()();
                ++n;
                return true;
            },
            (long long)(kLimit / HeadlessHost::kFrame));
        return n;
    }

    // Ends a run (the autopilot lets go of the bus); true when the level was completed.
    bool finishLevel() {
        const bool done = completePanelShown();
        ScenarioHooks::autopilot()(false);
        return done;
    }

    // Through the HUD's singleton: a search of the scene for it would cost more than the frame.
    bool completePanelShown() {
        const ParkingUI* hud = ParkingUI::Instance;
        return hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
    }

private:
    static GameOptions options(const std::filesystem::path& dataDir) {
        GameOptions o;
        o.dataDir = dataDir;
        o.contentDir = TB_SOURCE_CONTENT;
        o.freshData = true;
        o.seed = 1;
        o.seedGiven = true;
        return o;
    }

    std::filesystem::path dataDir_;
    Game game_;
};

}  // namespace tb::bench
