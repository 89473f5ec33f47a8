/*
 * Checks and runs `record` and `replay`, with an empty string for success and an error text
 * otherwise. The check functions guarantee one non-empty word, and the run functions read args[0]
 * relying on that. Recording is handed to the engine's RunRecorder, while a replay takes a run
 * from a file or from that recorder and plays it to its end within the call.
 */
#include "app/scenario/ScenarioReplay.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "replay/ReplayFile.hpp"
#include "replay/RunRecorder.hpp"
#include "replay/RunReplayer.hpp"

namespace tb {

namespace {
// Recordings live in the data folder: a name without a folder is found there.
std::filesystem::path inDataFolder(const std::string& file) {
    // `a.run` goes to the data folder, while `sub/a.run` is left as it is and so is relative to
    // the working directory.
    const std::filesystem::path p(file);
    return p.is_absolute() || p.has_parent_path() ? p : Paths::dataDir() / p;
}
}  // namespace

std::string ScenarioReplay::checkRecord(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return "record FILE or record stop";
    return {};
}

std::string ScenarioReplay::checkReplay(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return "replay FILE or replay last";
    return {};
}

std::string ScenarioReplay::record(Engine& engine, const std::vector<std::string>& args) {
    RunRecorder* recorder = RunRecorder::find(engine);
    if (!recorder) return "runs are not recorded in this game";
    if (args[0] == "stop") return recorder->stop();
    return recorder->recordTo(inDataFolder(args[0]));
}

std::string ScenarioReplay::replay(Engine& engine, const std::vector<std::string>& args) {
    RunRecording run;
    if (args[0] == "last") {
        RunRecorder* recorder = RunRecorder::find(engine);
        if (!recorder || !recorder->lastRun()) return "no run has ended yet";
        // Copied, so the replay works on a run of its own.
        run = *recorder->lastRun();
    } else {
        std::string error;
        if (!ReplayFile::read(inDataFolder(args[0]), run, error)) return error;
    }
    // Asked before playing, so a run that does not fit this content gets its own reason and is not
    // reported as a difference.
    if (std::string no = RunReplayer::cannotRepeat(run.header, Paths::contentDir()); !no.empty())
        return "the run cannot be repeated here: " + no;
    const ReplayResult r = replayToEnd(run, Paths::contentDir());
    logf("replay {}: {}", args[0], r.summary);
    if (!r.reproduced) return "the run did not repeat: " + r.summary;
    return {};
}

}  // namespace tb
