#pragma once
// `townbus replay FILE`: runs a recorded run again and says whether it repeated (the same end
// pose to the bit, the same completion time). Headless it only runs and tells; with a window it
// shows the run in the replay viewer, and a recording that can no longer be repeated (other
// content, another version of the game) is shown from its poses, with a notice.
#include <string>

namespace CLI {
class App;
}

namespace tb {

struct ReplayArgs {
    std::string file;
    bool poses = false;  // show the pose track even when the run could be repeated
};

// Adds the subcommand's arguments (`townbus replay`, see CliCommands.cpp).
void addReplayArguments(CLI::App& command, ReplayArgs& args);

// The window's part: shows `file`'s run in the viewer until the player closes it; returns the
// exit code. Set by the desktop build.
using ReplayViewerRunner = int (*)(const ReplayArgs& args, const std::string& contentDir);
ReplayViewerRunner& replayViewer();

// Exit code: 0 the run repeated (or, in the window, was shown), 1 it did not or cannot be
// repeated here, 2 the file cannot be read.
int runReplayCommand(const ReplayArgs& args, bool headless, ReplayViewerRunner viewer);

}  // namespace tb
