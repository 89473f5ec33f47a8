#pragma once
#include <functional>
#include <string>

namespace tb {

class Engine;

// What the window host needs from the command line.
struct WindowRun {
    bool fullscreen = false;
    int width = 1280, height = 720;  // the window's size when not full screen
    std::string screenshotFile;
    int frames = 0;
    std::string contentDir;
    std::function<bool()> beforeFrame;  // the script runner; false ends the run
    bool scripted = false;              // a script runs: frames of 1/60 s, as fast as they draw
};
using WindowRunner = int (*)(Engine& engine, const WindowRun& run);

// The townbus command line: the window or headless host, scripts, check-content. Without a
// window runner (a build without the desktop host) only --headless runs.
int runCli(int argc, char** argv, WindowRunner windowRunner = nullptr);

}  // namespace tb
