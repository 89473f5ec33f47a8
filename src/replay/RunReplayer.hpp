#pragma once
// Runs a recorded run again in an engine of its own: the game's progress, cash and times are
// never touched (its preference store lives in memory and starts as the recorded one), nothing is
// sent to the analytics files, and the ad network plays as recorded.
//
// begin() builds the engine up to the run's first frame the way the game had it: the first scene
// when the game had started normally (for the objects that live across scenes), then the driving
// scene, with the recorded clock, store, flags and seed put back just before its objects wake.
// step() runs the next recorded frame with its time step and input. When the recorded end frame
// has run, result() tells whether the run repeated: the same frame, the same level clock and game
// time, and the bus at the same pose to the bit.
//
// The engine is the current one while the replayer lives; the caller runs no other engine's
// frames meanwhile. The game's random numbers are put back as they were when it ends.
#include "replay/ReplayAds.hpp"
#include "replay/RunRecording.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tb {

class Engine;
class ContentLibrary;

struct ReplayResult {
    bool ran = false;         // the recording could be run here
    bool reproduced = false;  // it ended as recorded
    std::string summary;      // what happened, in a sentence
    long long framesRun = 0;
    RunEnd got;
    long long completedAt = -1;  // the frame the level's complete panel opened in, if it did
};

class RunReplayer {
public:
    explicit RunReplayer(const RunRecording& run, std::filesystem::path contentDir = {});
    ~RunReplayer();
    RunReplayer(const RunReplayer&) = delete;
    RunReplayer& operator=(const RunReplayer&) = delete;

    // Why this recording cannot be run again with this game and content (it can still be shown
    // from its poses), or empty.
    static std::string cannotRepeat(const RunHeader& header, const std::filesystem::path& contentDir);

    // Builds the engine; false (with why()) when the run cannot be set up.
    bool begin();
    // Runs the next recorded frame; false once the run's last frame has run.
    bool step();
    bool done() const { return done_; }
    Engine& engine() { return *engine_; }
    long long framesRun() const { return index_; }
    long long frames() const { return run_.header.frames; }
    const RunRecording& run() const { return run_; }
    const std::string& why() const { return why_; }
    ReplayResult result() const;

    // Called by the engine's replay feed.
    void feedFrame();
    void sceneWaking(bool drivingScene);

private:
    RunRecording run_;
    std::filesystem::path contentDir_;
    std::string savedRandom_;
    bool randomSaved_ = false;
    std::unique_ptr<PrefStore> prefs_;
    std::shared_ptr<ContentLibrary> content_;
    std::unique_ptr<AdTapePlayer> ads_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<FrameReader> reader_;
    RunFrame frame_;
    long long index_ = 0;  // frames run
    bool started_ = false;
    bool done_ = false;
    bool feeding_ = false;
    std::string why_;
    ReplayResult result_;
    void check();
};

// Runs the whole recording headless.
ReplayResult replayToEnd(const RunRecording& run, const std::filesystem::path& contentDir = {});

}  // namespace tb
