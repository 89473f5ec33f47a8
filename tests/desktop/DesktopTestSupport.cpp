/*
 * Lets a test drive the desktop host from code and measure what it drew. HostHarness opens the
 * host on its own engine, feeds it SDL events made by the builder functions, steps it and returns
 * the picture captured on the last step. The colour helpers then reduce an area of that picture to
 * a mean, a share of matching pixels or a strongest channel. open() must succeed before frames()
 * or push(), which use the host without checking it.
 */
#include "DesktopTestSupport.hpp"

#include "desktop/Window.hpp"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace tbtest {

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The largest difference in a single channel counts, not the sum: (10, 20, 30) and (15, 10, 30)
// are 10 apart.
int colourDistance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// x and y are the centre: x = 10 with w = 5 covers 8 to 12. Both w and h must be at least 1, as
// the sums are divided by the pixel count.
Rgb meanColour(const tb::Image8& image, int x, int y, int w, int h) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int yy = y - h / 2; yy < y - h / 2 + h; ++yy)
        for (int xx = x - w / 2; xx < x - w / 2 + w; ++xx) {
            Rgb c = Rgb::from(image.at(xx, yy));
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    return {int(r / n), int(g / n), int(b / n)};
}

// Here x and y are the top left corner, unlike in meanColour. An empty area gives 0.
double coverage(const tb::Image8& image, int x, int y, int w, int h, Rgb colour, int tolerance) {
    long hit = 0, n = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            ++n;
            if (colourDistance(Rgb::from(image.at(xx, yy)), colour) <= tolerance) ++hit;
        }
    return n ? double(hit) / double(n) : 0.0;
}

// Ties go to red, then green, so a pure grey gives 'r'.
char dominant(Rgb c) {
    if (c.r >= c.g && c.r >= c.b) return 'r';
    return c.g >= c.b ? 'g' : 'b';
}

// The host was built on the engine, so it is destroyed here, while the engine member still exists.
HostHarness::~HostHarness() { host.reset(); }

bool HostHarness::open(tb::DesktopOptions options, std::string* whyNot) {
    host = std::make_unique<tb::DesktopHost>(engine);
    // These two override whatever the caller chose, while the time step is filled in only when
    // unset.
    options.targetFrameRate = 0;
    options.openLinks = false;
    if (options.fixedDeltaTime <= 0) options.fixedDeltaTime = 1.0f / 60.0f;
    std::string error;
    if (host->open(options, error)) return true;
    if (whyNot) *whyNot = error;
    // A failed open leaves host null, so no half-opened host stays behind.
    host.reset();
    return false;
}

void HostHarness::loadContentScene(const std::string& name) {
    content = std::make_shared<tb::ContentLibrary>(TB_SOURCE_CONTENT);
    // The source must be set before the scene is loaded by name.
    engine.setSceneSource(content);
    engine.loadFirstScene(name);
}

const tb::Image8& HostHarness::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // Only the last step is captured, so frames(3) shows the third. With n = 0 nothing runs
        // and the earlier capture is returned.
        if (i == n - 1) host->captureNextFrame();
        host->step();
    }
    return host->lastCapture();
}

void HostHarness::push(const SDL_Event& e) {
    host->pushEvent(e);
    // The real pointer is moved too, so a position asked of SDL agrees with the event.
    if (e.type == SDL_MOUSEMOTION) SDL_WarpMouseInWindow(host->window().sdl(), e.motion.x, e.motion.y);
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        SDL_WarpMouseInWindow(host->window().sdl(), e.button.x, e.button.y);
}

SDL_Event mouseButton(bool down, int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, int dx, int dy, bool leftHeld) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    // The held-button mask tells a drag from plain movement.
    e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    return e;
}

SDL_Event mouseWheel(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// SDL gives finger positions and movements as fractions of the window, not pixels. The touch
// device is fixed, so id alone tells fingers apart.
SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny, float ndx, float ndy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    e.tfinger.dx = ndx;
    e.tfinger.dy = ndy;
    e.tfinger.pressure = 1.0f;
    return e;
}

SDL_Event key(bool down, SDL_Scancode code) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    // The key symbol follows the current layout. Modifiers stay zero unless the caller sets them.
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

}  // namespace tbtest
