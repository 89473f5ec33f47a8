#pragma once
// The desktop host: a window, the 3D renderer, the UI pass, input from SDL and screenshots,
// around the engine's frame loop. The application calls runDesktop(); tests and benchmarks drive
// a DesktopHost frame by frame.
#include "desktop/Screenshot.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace tb {

class Engine;
class InputMapper;
class Window;
class FrameOverlay;
class NoticePanel;

struct DesktopOptions {
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    // With a file: write frame `frames` (counted from 1) as a PNG and stop. Without one, a
    // positive `frames` stops after that many frames; 0 runs until the player quits.
    std::string screenshotFile;
    int frames = 0;
    // Called once per frame before the engine's frame; returning false ends the run.
    std::function<bool()> scriptHook;
    // Where fonts are found; empty means the installed or source-tree content.
    std::string contentDir;
    // Frames are paced to this many a second; 0 runs as fast as possible; -1 follows the game's
    // Application::targetFrameRate (60 while the game has set none).
    int targetFrameRate = -1;
    float fixedDeltaTime = 0.0f;  // > 0: every frame passes this time (screenshots use 1/60)
    bool vsync = false;
    bool hiddenWindow = false;
    bool showFrameOverlay = false;
    bool openLinks = true;  // the game's links open in the desktop's browser
    // Set: why the game cannot run, shown in the middle of the window until the player presses a
    // key, clicks or closes it.
    std::string notice, noticeDetail;
};

// Main-thread time of the last frame, split the way the benchmark reports it.
struct FrameTiming {
    double eventsSeconds = 0;  // polling and mapping input
    double engineSeconds = 0;  // the engine's frame without drawing
    double drawSeconds = 0;    // collecting and issuing GL commands (UI included)
    double swapSeconds = 0;    // presenting, which waits for the software rasteriser
};

// What the last frame sent to the GL, the 3D view and the UI together.
struct DrawStats {
    int drawCalls = 0;
    long long triangles = 0;
};

class DesktopHost {
public:
    explicit DesktopHost(Engine& engine);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    bool open(const DesktopOptions& options, std::string& error);
    // One whole frame: input, the script hook, the engine's frame with drawing, presenting.
    // Returns false once the game should stop (window closed, quit requested, hook said so,
    // the screenshot is written, or the frame limit is reached).
    bool step();
    // Exit code for the run so far: 0, or 1 after a failure (screenshot not written, ...).
    int exitCode() const { return exitCode_; }

    // Keeps a copy of the next drawn frame (before the overlay), readable with lastCapture().
    void captureNextFrame() { captureNext_ = true; }
    const Image8& lastCapture() const { return capture_; }
    // Writes the next frame drawn as a PNG (a script's `screenshot FILE`). Returns an error text
    // when the file cannot be written there, or empty; a write that fails later is logged and
    // makes exitCode() 1.
    std::string saveNextFrame(const std::string& file);
    // Queues an event as if SDL had delivered it; it is handled in the next step().
    void pushEvent(const SDL_Event& event);

    long long framesDone() const { return frames_; }
    const FrameTiming& lastTiming() const { return timing_; }
    const DrawStats& lastDrawStats() const { return drawStats_; }
    Window& window();
    InputMapper& input();
    FrameOverlay& overlay();
    NoticePanel& notice();

private:
    struct Parts;
    void drawFrame();
    void pollEvents();
    void applyCursorState();
    void pace(double frameStart);
    void updateNotice();

    Engine& engine_;
    DesktopOptions options_;
    std::unique_ptr<Parts> parts_;
    std::function<void()> previousHook_;
    long long frames_ = 0;
    bool captureNext_ = false;
    std::vector<std::string> pendingShots_;
    bool stop_ = false;
    int exitCode_ = 0;
    Image8 capture_;
    FrameTiming timing_;
    DrawStats drawStats_;
    double lastFrameStart_ = 0;
    double drawStart_ = 0;
    int appliedLock_ = -1;
    int appliedVisible_ = -1;
};

// Runs the game in a window until it ends; returns the process exit code.
int runDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace tb
