#pragma once
// Whole levels played headless, as tests and benchmarks play them.
//
// A test plays one level of a mode with a driver at the wheel and looks at each frame:
//
//   tbtest::LevelRunResult r = tbtest::runLevel({.mode = tbtest::kPickDrop, .level = 3, .driver = "human"},
//                                               [&](tb::Engine& e) { /* look at the frame */ });
//   EXPECT_TRUE(r.completed) << r.error;
//
// The run sets the level up in the saved progress, loads the driving scene, switches the
// autopilot on with the driver's profile, taps the mission panel away and waits for the complete
// panel (or plays a scenario script of its own instead). The watcher is called once per frame,
// after the script's commands for that frame ran and before the engine's frame, and once more
// when the script ends.
//
// A benchmark or a soak keeps one LevelGame and plays level after level in it.
#include "app/Game.hpp"
#include "support/TempDir.hpp"

#include <functional>
#include <string>

namespace tb {
class Engine;
}

namespace tbtest {

// The modes as the saved progress numbers them ("MODE_Current").
inline constexpr int kParking = 0, kFree = 1, kPickDrop = 2;

// One game in a data folder of its own that goes with it.
class LevelGame {
public:
    static constexpr double kLimit = 900;  // game seconds before a run counts as stuck

    explicit LevelGame(unsigned seed = 1);
    ~LevelGame();
    LevelGame(const LevelGame&) = delete;
    LevelGame& operator=(const LevelGame&) = delete;

    tb::Game& game() { return game_; }
    tb::Engine& engine() { return game_.engine(); }
    const std::filesystem::path& dataDir() const { return dir_.path; }
    // Builds the first scene ("Splash" starts as a player's game does: it leaves the audio
    // manager and the kept loading screen behind).
    void start(const std::string& firstScene) { game_.start(firstScene); }
    bool hasDrivingScene();

    // Loads the driving scene at `level` of `mode` with every level up to `unlocked` open, runs
    // frames until it is built and switches the autopilot on.
    void startLevel(int mode, int level, int unlocked);
    // Frames at the headless host's pace until the complete panel shows or kLimit game seconds
    // passed; returns the frames run.
    long long driveToEnd();
    // Ends a run (the autopilot lets go of the bus); true when the level was completed.
    bool finishLevel();
    // Through the HUD's singleton: a search of the scene for it would cost more than the frame.
    bool completePanelShown();

private:
    TempDir dir_;
    tb::Game game_;
};

struct LevelRun {
    int mode = kParking;
    int level = 0;
    // The `autopilot` command's argument: "on" (the standard driver), "human" (the careful one),
    // or any other profile the autopilot knows.
    std::string driver = "on";
    unsigned seed = 1;
    std::string firstScene = "1";  // the scene the game starts in before the run loads its level
    // Extra script lines before the driving scene loads ("prefs CASH_TOTAL int 1000") and after
    // the complete panel showed (what to check or tap then).
    std::string before = {};
    std::string after = {};
    // A scenario script file to play instead of the generated one; it reads ${LEVEL} and ${NEXT}
    // (see levelScenario()).
    std::string script = {};
    // Called once the game and its store exist, before the first scene (prefs, flags).
    std::function<void(tb::Game&)> setUp = {};
};

struct LevelRunResult {
    bool completed = false;   // the complete panel showed
    double handedOver = -1;   // game time the player first had the bus
    double completedAt = -1;  // game time the complete panel first showed
    bool finished = false;    // the script ran to its end
    std::string error;        // why the script failed; empty when it passed
    double seconds() const { return completedAt - handedOver; }
};

using LevelWatcher = std::function<void(tb::Engine&)>;

LevelRunResult runLevel(const LevelRun& run, const LevelWatcher& watch = {});

// The script a run plays when it names none.
std::string levelScript(const LevelRun& run);
// The scenario script that plays a level of `mode` through, with its checks
// (tests/scenarios/levels/parking_level.tbs or pickdrop_level.tbs).
std::string levelScenario(int mode);

}  // namespace tbtest
