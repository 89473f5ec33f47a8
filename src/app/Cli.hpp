#pragma once
#include <functional>
#include <string>

namespace tb {

class Engine;

// The groups of --help after the options a player uses: a new option goes into the one it
// belongs to, so the player's options stay short and first.
inline constexpr const char* kTestingOptions = "Tests, scripts and content";
inline constexpr const char* kSimulationOptions = "Simulated ads, device and analytics";

// Exit codes of a run: 0 it went well; 1 a script failed (or the screenshot was not written);
// 2 the command line or the content is wrong; 3 the window could not open; 4 progress could not
// be saved in the data folder; 5 another game holds the data folder.
inline constexpr int kUsageExit = 2;
inline constexpr int kWindowExit = 3;
inline constexpr int kProgressLostExit = 4;
inline constexpr int kDataFolderInUseExit = 5;

// What the window host needs from the command line.
struct WindowRun {
    // Given on the command line, these win over the game's display settings for this run.
    bool fullscreen = false;
    bool sizeGiven = false;
    int width = 1280, height = 720;  // the window's size when not full screen
    std::string screenshotFile;
    int frames = 0;
    std::string contentDir;
    std::function<bool()> beforeFrame;  // the script runner; false ends the run
    bool scripted = false;              // a script runs: frames of 1/60 s, as fast as they draw
    // Set: the game does not run; the window shows this notice until the player closes it.
    std::string notice, noticeDetail;
};

using WindowRunner = int (*)(Engine& engine, const WindowRun& run);

// The townbus command line: the window or headless host, scripts, check-content. Without a
// window runner (a build without the desktop host) only --headless runs.
int runCli(int argc, char** argv, WindowRunner windowRunner = nullptr);

}  // namespace tb
