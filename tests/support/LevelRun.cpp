/*
 * Plays whole bus levels without a window, either by scenario script or by direct calls on one
 * game that stays alive between levels. runLevel builds a game, loads the script before the first
 * scene starts, then has the host step the script, the watcher and the before-frame hook ahead of
 * each engine frame. startLevel, driveToEnd and finishLevel do the same without a script and
 * belong in that order. Both routes read completion from the HUD singleton and steer through the
 * global ScenarioHooks.
 */
#include "support/LevelRun.hpp"

#include "app/HeadlessHost.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "app/scenario/ScenarioRunner.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>

namespace tbtest {

namespace {

tb::GameOptions options(const std::filesystem::path& dataDir, unsigned seed) {
    tb::GameOptions o;
    o.dataDir = dataDir;
    o.contentDir = TB_SOURCE_CONTENT;
    o.freshData = true;
    o.seed = seed;
    o.seedGiven = true;
    return o;
}

// The autopilot lets go and drives as the standard driver again.
void releaseAutopilot() {
    // Either hook may be unset, so each is tested before the call: runLevel destroys a game that
    // never started a scene when its script fails to load.
    if (auto& on = tb::ScenarioHooks::autopilot()) on(false);
    if (auto& profile = tb::ScenarioHooks::autopilotProfile()) profile("standard");
}

}  // namespace

LevelGame::LevelGame(unsigned seed) : game_(options(dir_.path / "data", seed)) {}

LevelGame::~LevelGame() {
    releaseAutopilot();
    game_.shutdown();
}

bool LevelGame::hasDrivingScene() { return engine().sceneSource() && engine().sceneSource()->has("1"); }

void LevelGame::startLevel(int mode, int level, int unlocked) {
    auto& prefs = tb::PrefStore::current();
    prefs.SetInt(Playerprefz::MODE_Current, mode);
    prefs.SetInt(Playerprefz::LVL_Current, level);
    prefs.SetInt(Playerprefz::LVL_Unlocked + std::to_string(mode), unlocked);
    tb::Engine& e = engine();
    e.time().timeScale = 1;
    // Read before the load is requested, because the loop below waits for the count to change;
    // read afterwards, a scene built at once would go unnoticed.
    const int built = e.scenesBuilt();
    e.loadScene("1");
    while (e.scenesBuilt() == built) e.frame(tb::HeadlessHost::kFrame);
    tb::ScenarioHooks::autopilot()(true);
}

long long LevelGame::driveToEnd() {
    long long n = 0;
    tb::HeadlessHost::run(
        engine(),
        [&] {
            // Tested before the frame is counted, so a panel that already shows gives 0. At 1/60 s
            // a frame, the 900 s limit comes to about 54000 frames.
            if (completePanelShown()) return false;
            tb::ScenarioHooks::beforeFrame()();
            ++n;
            return true;
        },
        (long long)(kLimit / tb::HeadlessHost::kFrame));
    return n;
}

bool LevelGame::finishLevel() {
    const bool done = completePanelShown();
    tb::ScenarioHooks::autopilot()(false);
    return done;
}

bool LevelGame::completePanelShown() {
    const ParkingUI* hud = ParkingUI::Instance;
    // No HUD yet counts as not completed, and so does a panel whose parent is hidden.
    return hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
}

// For mode 2 and level 3 the third line reads "prefs LVL_Unlocked2 int 3". An empty before or
// after just leaves a blank line.
std::string levelScript(const LevelRun& run) {
    return fmt::format(
        "prefs MODE_Current int {mode}\nprefs LVL_Current int {level}\nprefs LVL_Unlocked{mode} int {level}\n"
        "{before}\nscene 1\nautopilot {driver}\n"
        "tap Canvas/MissionPanel/Card/TapButton\nuntil field CarController.canControl == true within 20\n"
        "until active ParkingUI.GameCompletePanel within {limit}\n{after}\n",
        fmt::arg("mode", run.mode), fmt::arg("level", run.level), fmt::arg("driver", run.driver),
        fmt::arg("before", run.before), fmt::arg("after", run.after), fmt::arg("limit", int(LevelGame::kLimit)));
}

std::string levelScenario(int mode) {
    // Any mode other than kPickDrop gets the parking script, kFree included.
    return fmt::format("{}/scenarios/levels/{}_level.tbs", TB_TESTS_DIR, mode == kPickDrop ? "pickdrop" : "parking");
}

LevelRunResult runLevel(const LevelRun& run, const LevelWatcher& watch) {
    LevelRunResult r;
    LevelGame level(run.seed);
    tb::Engine& engine = level.engine();
    if (run.setUp) run.setUp(level.game());
    tb::ScenarioRunner runner(engine);
    // A script for level 3 sees LEVEL as 3 and NEXT as 4.
    runner.setArgument("LEVEL", std::to_string(run.level));
    runner.setArgument("NEXT", std::to_string(run.level + 1));
    const bool loaded = run.script.empty() ? runner.loadText(levelScript(run), "level run") : runner.load(run.script);
    if (!loaded) {
        r.error = runner.error();
        return r;
    }
    level.start(run.firstScene);

    auto look = [&] {
        const double now = engine.time().time;
        const tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        // The negative start value marks "not seen yet", so only the first handover is kept even
        // if control is lost and regained later.
        if (r.handedOver < 0 && car && car->canControl) r.handedOver = now;
        if (!r.completed && level.completePanelShown()) {
            r.completed = true;
            r.completedAt = now;
        }
        if (watch) watch(engine);
    };
    tb::HeadlessHost::run(engine, [&] {
        const bool more = runner.step();
        // Looks before the stop test, so the state after the script's last step is still recorded
        // and watched.
        look();
        if (!more) return false;
        if (auto& hook = tb::ScenarioHooks::beforeFrame()) hook();
        return true;
    });
    r.finished = runner.finished();
    r.error = runner.error();
    return r;
}

}  // namespace tbtest
