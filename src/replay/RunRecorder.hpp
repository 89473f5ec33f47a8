#pragma once
// Records every run of the driving scene in the game's engine (a subsystem the game installs).
//
// A run begins as the driving scene is built: the recorder takes the run's start (RunState), draws
// the run's own seed and seeds the game's random numbers with it. Each frame it keeps the input
// the frame reads (frameStart, the first thing in the frame) and, at the frame's end, the bus's
// pose ten times a game second, the checkpoint times and whether the level is complete. The run
// ends when the complete panel opens, when the driving scene is left, or when stop() is called.
//
// A finished run of a parking or pick-and-drop level that beats the level's best time is kept as
// that level's best run (BestRuns). A script can also have the next run written to a file of its
// choice (`record FILE`).
#include "platform/core/Engine.hpp"
#include "replay/RunRecording.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tb {

class RunRecorder : public Subsystem {
public:
    // The recorder of an engine, installed on first use.
    static RunRecorder& of(Engine& engine);
    static RunRecorder* find(const Engine& engine);

    explicit RunRecorder(Engine& engine);
    ~RunRecorder() override;

    // Recorded in the window: frame times vary and ads are drawn over the game.
    void setWindow(bool window) { window_ = window; }
    // Off: runs are neither recorded nor kept.
    void setEnabled(bool on) { enabled_ = on; }
    // Where best runs go; the data folder unless set.
    void setBestRunFolder(std::filesystem::path dir) { bestDir_ = std::move(dir); }

    // The next run (or the one under way, from its start) is also written to `file` when it ends.
    // Returns an error text, or empty.
    std::string recordTo(const std::filesystem::path& file);
    // Ends the run under way now, as it stands; writes it where it was asked to go.
    std::string stop();
    bool recording() const { return run_ != nullptr; }
    // The last run that ended, and what became of its file (empty when fine).
    const RunRecording* lastRun() const { return last_.get(); }
    const std::string& lastWriteError() const { return lastError_; }
    // Called when a run ends (tests, the scenario runner).
    std::function<void(const RunRecording&)> onRunEnded;

    void frameStart(float realDt) override;
    void beforeSceneWakes(Scene& scene, bool replacing) override;
    void endOfFrame() override;

    // The cost of the recorder's own work in the last frame, in seconds (the benchmark reads it).
    double lastFrameCost() const { return lastCost_; }

private:
    struct Live;
    void begin(Scene& scene);
    void end(bool finished, bool sceneGone);
    void observe();

    Engine& engine_;
    bool enabled_ = true;
    bool window_ = false;
    std::filesystem::path bestDir_;
    std::unique_ptr<Live> run_;
    std::unique_ptr<RunRecording> last_;
    std::string lastError_;
    std::optional<std::filesystem::path> fileForNext_;
    bool inFrame_ = false;
    std::vector<std::string> pendingTaps_;
    double lastCost_ = 0;
};

}  // namespace tb
