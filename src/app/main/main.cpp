/*
 * Passes the command line to runCli and returns its result as the exit code. In a build with the
 * desktop host it also hands over runWindow, which turns the run's settings into window options,
 * opens the window and steps it until the host says it is over; other builds give runCli no such
 * function. A build without ads calls leaveOut() before any of this.
 */
#include "app/Cli.hpp"
#include "platform/core/Services.hpp"

#ifdef TOWNBUS_HAS_DESKTOP
#include "desktop/DesktopHost.hpp"

#include "app/scenario/ScenarioHooks.hpp"
#include "platform/core/Log.hpp"

#include <cstdio>
#include <cstdlib>

static int runWindow(tb::Engine& engine, const tb::WindowRun& run) {
    tb::DesktopOptions o;
    o.fullscreen = run.fullscreen;
    o.width = run.width;
    o.height = run.height;
    o.screenshotFile = run.screenshotFile;
    o.frames = run.frames;
    o.contentDir = run.contentDir;
    o.scriptHook = run.beforeFrame;
    o.notice = run.notice;
    o.noticeDetail = run.noticeDetail;
    if (run.scripted) {
        // A script counts frames of 1/60 s, as the headless host does; they go by as fast as
        // they draw.
        o.fixedDeltaTime = 1.0f / 60.0f;
        o.targetFrameRate = 0;
    }
    tb::DesktopHost host(engine);
    std::string error;
    if (!host.open(o, error)) {
        tb::logf("desktop: {}", error);
        std::fprintf(stderr, "townbus: cannot open the game's window: %s\n", error.c_str());
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            std::fprintf(stderr, "townbus: no display to open it on; --headless runs without one\n");
        return tb::kWindowExit;
    }
    tb::ScenarioHooks::screenshot() = [&host](const std::string& file) { return host.saveNextFrame(file); };
    while (host.step()) {}
    // The hook's function refers to the local host, so it is cleared before host goes out of
    // scope; a later call would reach a destroyed object.
    tb::ScenarioHooks::screenshot() = nullptr;
    return host.exitCode();
}
#endif

int main(int argc, char** argv) {
#ifdef TOWNBUS_WITHOUT_ADS
    tb::Services::leaveOut();
#endif
#ifdef TOWNBUS_HAS_DESKTOP
    return tb::runCli(argc, argv, &runWindow);
#else
    return tb::runCli(argc, argv);
#endif
}
