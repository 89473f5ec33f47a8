/*
 * Runs the engine in a desktop window. open starts the window, renderers and input, and puts
 * drawFrame in the engine's render hook; each step then feeds input, runs the script hook, updates
 * the ads, lets the engine run a frame, swaps, and waits for the next one. Drawing thus happens
 * inside engine_.frame, and the two timings are separated afterwards. A quit, a frame limit or a
 * finished script sets stop_, which ends the loop in runDesktop. The destructor takes the hook
 * back and releases graphics and audio in order.
 */
#include "desktop/DesktopHost.hpp"

#include "desktop/AdViews.hpp"

#include "desktop/FrameOverlay.hpp"
#include "desktop/InputMapper.hpp"
#include "desktop/NoticePanel.hpp"
#include "desktop/SceneCollector.hpp"
#include "desktop/Window.hpp"
#include "desktop/WindowIcon.hpp"
#include "desktop/audio/AudioOutput.hpp"
#include "desktop/gfx/SceneRenderer.hpp"
#include "desktop/ui/UiRenderer.hpp"

#include "platform/core/DataFolder.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/device/Application.hpp"
#include "platform/input/Input.hpp"

#include "generated/InstallLayout.hpp"
#include "platform/i18n/Language.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <filesystem>

namespace tb {
namespace {

// Seconds from SDL's high-resolution counter. The starting point has no meaning, so only
// differences between two calls are used.
double now() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

// Takes the first font that exists, the content folder's before the system's. If neither does, the
// first path is returned all the same; the init calls then report the failure and the host runs
// without that text.
std::string findFont(const std::string& contentDir) {
    namespace fs = std::filesystem;
    const fs::path content = contentDir.empty() ? Paths::contentDir() : fs::path(contentDir);
    const fs::path candidates[] = {content / "fonts/DejaVuSans.ttf", Paths::systemFontDir() / "DejaVuSans.ttf"};
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::exists(p, ec)) return p.string();
    return candidates[0].string();
}

bool altEnter(const SDL_KeyboardEvent& k) {
    // KMOD_ALT covers both Alt keys, and the keypad's Enter counts like Return.
    return (k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
        (k.keysym.mod & KMOD_ALT);
}

}  // namespace

struct DesktopHost::Parts {
    // Declared first so it is destroyed last: everything below needs its GL context.
    Window window;
    gfx::SceneRenderer renderer;
    FrameOverlay overlay;
    NoticePanel notice;
    InputMapper input;
    gfx::FrameScene scene;
    // Cleared by step before the engine's frame and set by drawFrame, which tells step whether the
    // render hook was called.
    bool drewThisFrame = false;
};

DesktopHost::DesktopHost(Engine& engine) : engine_(engine) {}

// parts_ is null when open failed or was not called, and then there is nothing to undo. The hook
// is put back first because the installed one captures this host.
DesktopHost::~DesktopHost() {
    if (parts_) engine_.renderHook = previousHook_;
    if (parts_ && options_.openLinks) Application::setUrlOpener(nullptr);
    if (parts_) {
        // The UI's textures belong to this window's GL context, so they go before it does.
        UiRenderer::shutdown();
        AudioOutput::shutdown();
    }
    parts_.reset();
}

// These four need a successful open; before it there are no parts to refer to.
Window& DesktopHost::window() { return parts_->window; }
InputMapper& DesktopHost::input() { return parts_->input; }
FrameOverlay& DesktopHost::overlay() { return parts_->overlay; }
NoticePanel& DesktopHost::notice() { return parts_->notice; }

bool DesktopHost::open(const DesktopOptions& options, std::string& error) {
    options_ = options;
    if (!options_.screenshotFile.empty()) {
        // A screenshot is a record of a frame number, not of how fast this machine is.
        if (options_.fixedDeltaTime <= 0) options_.fixedDeltaTime = 1.0f / 60.0f;
        options_.targetFrameRate = 0;
        // drawFrame takes the picture when the frame count equals this number, and counting starts
        // at 1, so 0 would not match. With 120 frames at the fixed step, the picture shows the
        // game after 2 seconds of its own time.
        if (options_.frames <= 0) options_.frames = 1;
    }
    parts_ = std::make_unique<Parts>();
    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    ws.fullscreen = options_.fullscreen;
    ws.vsync = options_.vsync;
    ws.hidden = options_.hiddenWindow;
    ws.iconPng = windowIconPng();
    ws.windowClass = install::kAppId;
    UiRenderer::prepare();  // painted while the window and the GL driver start
    // UiRenderer has already been prepared here, so a failure must shut it down as well; with
    // parts_ reset the destructor will not do so.
    if (!parts_->window.open(ws, error) || !parts_->renderer.init(error)) {
        parts_.reset();
        UiRenderer::shutdown();
        return false;
    }
    std::string fontError;
    // A missing font is only logged: the game can run without this text.
    if (!parts_->overlay.init(findFont(options_.contentDir), fontError))
        logf("desktop: frame-time overlay without text ({})", fontError);
    parts_->overlay.setVisible(options_.showFrameOverlay);
    {
        const std::string regular = findFont(options_.contentDir);
        const std::string bold = (std::filesystem::path(regular).parent_path() / "DejaVuSans-Bold.ttf").string();
        if (!parts_->notice.init(regular, bold, fontError)) logf("desktop: notices without text ({})", fontError);
    }

    InputFeed::reset();
    parts_->input.openConnectedControllers();
    if (options_.openLinks) {
        // SDL starts xdg-open with the link as its only argument; no shell sees it.
        Application::setUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
    }
    // Done after the last step that can fail, so a failed open leaves the engine's hook alone. The
    // earlier hook is kept for the destructor and is not called meanwhile.
    previousHook_ = engine_.renderHook;
    engine_.renderHook = [this] { drawFrame(); };
    // Makes the first frame's time step count from here, leaving out the time spent on starting
    // up.
    lastFrameStart_ = now();
    return true;
}

// Returns an empty string when the request is accepted, otherwise the reason. Only the folder is
// checked now; an error in writing shows up in drawFrame. A bare file name has no folder part and
// passes.
std::string DesktopHost::saveNextFrame(const std::string& file) {
    namespace fs = std::filesystem;
    if (file.empty()) return "no file named for the screenshot";
    const fs::path folder = fs::path(file).parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) return "no folder " + folder.string() + " for " + file;
    pendingShots_.push_back(file);
    return {};
}

void DesktopHost::pushEvent(const SDL_Event& event) {
    // SDL_PushEvent wants a pointer it may write to and copies the event into its queue, so a
    // local copy is enough.
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

void DesktopHost::pollEvents() {
    Parts& p = *parts_;
    // Set before any event is handled, so that input is mapped with the window's present size,
    // even just after a resize.
    p.input.setWindowMetrics(p.window.width(), p.window.height(), p.window.drawableWidth(), p.window.drawableHeight(),
                             p.window.dpi());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) stop_ = true;
        // A window that only says why the game cannot run closes at the player's first key or click.
        if (!options_.notice.empty() && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONUP)) stop_ = true;
        // Held keys repeat, and without this test holding F11 would flip fullscreen again and
        // again. F3 falls through to the game's input, while the branches that continue keep their
        // key from it.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            const SDL_Scancode key = e.key.keysym.scancode;
            if (key == SDL_SCANCODE_F3) p.overlay.toggle();
            if (key == SDL_SCANCODE_F11 || altEnter(e.key)) {
                p.window.toggleFullscreen();
                continue;  // Alt+Enter is not also a Return for the game
            }
            if (key == SDL_SCANCODE_Q && (e.key.keysym.mod & KMOD_CTRL)) {
                // The game's progress is flushed when the run ends, as on closing the window.
                log("desktop: Ctrl+Q, quitting");
                stop_ = true;
                continue;
            }
        }
        p.input.handle(e);
    }
    p.input.pollControllers();
}

// Calls SDL only when the wanted state differs from the one last applied. Locked uses relative
// mouse mode, Confined grabs the window, and another mode releases both.
void DesktopHost::applyCursorState() {
    int lock = static_cast<int>(Input::cursorLockState());
    int visible = Input::cursorVisible() ? 1 : 0;
    if (lock != appliedLock_) {
        SDL_SetRelativeMouseMode(lock == static_cast<int>(CursorLockMode::Locked) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowGrab(parts_->window.sdl(),
                          lock == static_cast<int>(CursorLockMode::Confined) ? SDL_TRUE : SDL_FALSE);
        appliedLock_ = lock;
    }
    if (visible != appliedVisible_) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        appliedVisible_ = visible;
    }
}

void DesktopHost::drawFrame() {
    Parts& p = *parts_;
    drawStart_ = now();
    int w = p.window.drawableWidth(), h = p.window.drawableHeight();
    // The order is the stacking: scene, UI, notice, then the overlay on top. The capture follows
    // them all, so a screenshot includes each layer.
    collectFrameScene(engine_, p.scene);
    p.renderer.draw(p.scene, w, h);
    UiRenderer::draw(engine_, w, h);
    const UiRenderer::Stats ui = UiRenderer::lastStats();
    drawStats_.drawCalls = p.renderer.lastStats().drawCalls + ui.drawCalls;
    drawStats_.triangles = p.renderer.lastStats().triangles + ui.triangles;
    updateNotice();
    p.notice.draw(w, h);
    p.overlay.draw(w, h);

    // step has already counted this frame, so equality means that the last requested frame is
    // being drawn.
    bool shot = !options_.screenshotFile.empty() && frames_ == options_.frames;
    if (shot) pendingShots_.push_back(options_.screenshotFile);
    // The pixels are read before step swaps the buffers, since the back buffer's contents are
    // undefined afterwards. One capture serves every waiting file.
    if (captureNext_ || !pendingShots_.empty()) {
        capture_ = captureFramebuffer(w, h);
        captureNext_ = false;
    }
    for (const std::string& file : pendingShots_) {
        std::string error;
        if (!writePng(file, capture_, error)) {
            logf("desktop: screenshot not written: {}", error);
            std::fprintf(stderr, "townbus: screenshot not written: %s\n", error.c_str());
            // A failed write marks the run as failed but does not stop the remaining files. The
            // list is cleared either way, so nothing is tried again next frame.
            exitCode_ = 1;
        }
    }
    pendingShots_.clear();
    if (shot) stop_ = true;
    p.drewThisFrame = true;
    timing_.drawSeconds = now() - drawStart_;
}

namespace {
// A long folder keeps its start and its end: "/home/ana/…/share/townbus".
std::string shortFolder(const std::string& folder) {
    constexpr size_t kMax = 48;
    if (folder.size() <= kMax) return folder;
    // Keeps 16 from the start and 48 - 17 = 31 from the end; the ellipsis counts as the one left
    // over. A folder of 60 loses the 13 in the middle.
    return folder.substr(0, 16) + "\u2026" + folder.substr(folder.size() - (kMax - 17));
}
}  // namespace

// Runs on each drawn frame, so the panel follows the saving state without being told of changes.
// The host's own notice comes first and hides the saving warning.
void DesktopHost::updateNotice() {
    NoticePanel& n = parts_->notice;
    if (!options_.notice.empty()) {
        n.set(NoticePanel::Place::Middle, options_.notice, options_.noticeDetail,
              tr(N_("Press any key to close this window.")));
        return;
    }
    const DataFolder::SaveState save = DataFolder::saveState();
    if (!save.failing) {
        // Setting empty text removes an earlier warning once saving works again.
        n.set(NoticePanel::Place::Bottom, {}, {});
        return;
    }
    n.set(NoticePanel::Place::Bottom, tr(N_("Progress is not being saved")),
          trf(N_("Cannot write to {0}: {1}."), {shortFolder(save.folder.string()), save.reason}),
          tr(N_("Trying again every second; free some disk space or make the folder writable.")));
}

void DesktopHost::pace(double frameStart) {
    int rate = options_.targetFrameRate;
    // A negative rate leaves the choice to the game, with 60 if it has none; 0 means no waiting at
    // all.
    if (rate < 0) rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    if (rate == 0) return;
    double until = frameStart + 1.0 / rate;
    double left = until - now();
    // Sleeps for most of the time and spins through the rest, because a sleep can overrun. At 60
    // frames a second with 6 ms already used, about 10.7 ms are left: it sleeps 9 and spins for
    // the remainder.
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    while (now() < until) {}
}

bool DesktopHost::step() {
    if (!parts_ || stop_) return false;
    Parts& p = *parts_;
    double start = now();
    // Measured from start to start, so the waiting in pace is part of the step the engine gets. A
    // fixed step replaces the measurement entirely.
    float dt = options_.fixedDeltaTime > 0 ? options_.fixedDeltaTime : static_cast<float>(start - lastFrameStart_);
    lastFrameStart_ = start;

    InputFeed::beginFrame();
    pollEvents();
    InputFeed::endFrame(dt);
    applyCursorState();
    timing_.eventsSeconds = now() - start;
    if (stop_) return false;
    // Comes after input and before the engine's frame, so what the script does takes effect in
    // this frame. When it returns false, the run ends without drawing another.
    if (options_.scriptHook && !options_.scriptHook()) {
        stop_ = true;
        return false;
    }

    // The ads on the window follow the SDK before the frame, so a full-screen ad takes the taps.
    updateAdViews(engine_, p.window.drawableWidth(), p.window.drawableHeight());

    ++frames_;
    p.drewThisFrame = false;
    timing_.drawSeconds = 0;
    double engineStart = now();
    engine_.frame(dt);
    if (!p.drewThisFrame) drawFrame();  // an engine without a render phase still shows a frame
    AudioOutput::sync(engine_);
    // drawFrame ran within this span, so its time is taken out to keep the two from being counted
    // twice.
    timing_.engineSeconds = now() - engineStart - timing_.drawSeconds;

    double swapStart = now();
    p.window.swap();
    timing_.swapSeconds = now() - swapStart;
    if (frames_ == 1) log("desktop: first frame shown");
    // Swap and pacing are left out of the work time, since they are mostly waiting; dt still shows
    // the full frame.
    p.overlay.recordFrame(dt, static_cast<float>(timing_.eventsSeconds + timing_.engineSeconds + timing_.drawSeconds));

    if (options_.frames > 0 && frames_ >= options_.frames) stop_ = true;
    if (engine_.quitRequested()) stop_ = true;
    // No wait after the last frame, so the window closes without delay.
    if (!stop_) pace(start);
    return !stop_;
}

// Gives 1 when the window or renderer could not start; otherwise the host's code, which a failed
// screenshot turns to 1.
int runDesktop(Engine& engine, const DesktopOptions& options) {
    DesktopHost host(engine);
    std::string error;
    if (!host.open(options, error)) {
        logf("desktop: {}", error);
        return 1;
    }
    while (host.step()) {}
    return host.exitCode();
}

}  // namespace tb
