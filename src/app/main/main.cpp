#include "app/Cli.hpp"

#ifdef TOWNBUS_HAS_DESKTOP
#include "desktop/DesktopHost.hpp"

static int runWindow(tb::Engine& engine, const tb::WindowRun& run) {
    tb::DesktopOptions o;
    o.fullscreen = run.fullscreen;
    o.screenshotFile = run.screenshotFile;
    o.frames = run.frames;
    o.contentDir = run.contentDir;
    o.scriptHook = run.beforeFrame;
    return tb::runDesktop(engine, o);
}
#endif

int main(int argc, char** argv) {
#ifdef TOWNBUS_HAS_DESKTOP
    return tb::runCli(argc, argv, &runWindow);
#else
    return tb::runCli(argc, argv);
#endif
}
