/*
 * Declares the options of the replay subcommand and runs it: the types are registered, the
 * recording is read, and then either the window's viewer takes over or the run is repeated to its
 * end and its summary printed. An unreadable file ends with code 2 on both routes, because reading
 * comes before the choice.
 */
#include "app/ReplayCommand.hpp"

#include "app/Registration.hpp"
#include "platform/core/Paths.hpp"
#include "replay/ReplayFile.hpp"
#include "replay/RunReplayer.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace tb {

// Null until a host assigns through the reference; runReplayCommand takes its viewer as a
// parameter and does not look here.
ReplayViewerRunner& replayViewer() {
    static ReplayViewerRunner runner = nullptr;
    return runner;
}

void addReplayArguments(CLI::App& command, ReplayArgs& args) {
    CLI::App* cmd = &command;
    cmd->add_option("FILE", args.file,
                    "A recorded run (a level's best run is bestrun-MODE-LEVEL.tbrun in the data folder)")
        ->required();
    cmd->add_flag("--poses", args.poses, "In the window: show the bus's recorded poses instead of running it again");
    cmd->fallthrough();  // --headless and --content-dir may follow the subcommand
}

int runReplayCommand(const ReplayArgs& args, bool headless, ReplayViewerRunner viewer) {
    registerAll();
    RunRecording run;
    std::string error;
    if (!ReplayFile::read(args.file, run, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    if (!headless && viewer) return viewer(args, Paths::contentDir().string());
    if (std::string no = RunReplayer::cannotRepeat(run.header, Paths::contentDir()); !no.empty()) {
        std::fprintf(stderr, "replay: %s: cannot be run again here: %s (a window shows its poses)\n", args.file.c_str(),
                     no.c_str());
        return 1;
    }
    const ReplayResult r = replayToEnd(run, Paths::contentDir());
    std::printf("replay: %s: %s\n", args.file.c_str(), r.summary.c_str());
    return r.reproduced ? 0 : 1;
}

}  // namespace tb
