#pragma once
// Shared by the desktop tests: a real window on an engine, frames stepped by hand, and colour
// checks on what was drawn.
#include "desktop/DesktopHost.hpp"
#include "platform/core/Engine.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tbtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    static Rgb from(std::uint32_t packed) {
        return {int((packed >> 16) & 255), int((packed >> 8) & 255), int(packed & 255)};
    }
    static Rgb hex(std::uint32_t v) { return from(v); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

// Largest channel difference.
int colourDistance(Rgb a, Rgb b);
// Mean colour of a w x h block centred on (x, y).
Rgb meanColour(const tb::Image8& image, int x, int y, int w = 5, int h = 5);
// The fraction of pixels in a rectangle within `tolerance` of `colour`.
double coverage(const tb::Image8& image, int x, int y, int w, int h, Rgb colour, int tolerance);
// Which channel is strongest: 'r', 'g' or 'b'.
char dominant(Rgb c);

// A window on an engine. Tests call open() in their body, then step and look.
class HostHarness {
public:
    tb::Engine engine;
    std::unique_ptr<tb::DesktopHost> host;
    std::shared_ptr<tb::ContentLibrary> content;

    ~HostHarness();
    // Opens the window; when the machine has no display at all the calling test is skipped
    // (through the returned flag, checked with TB_OPEN_OR_SKIP).
    bool open(tb::DesktopOptions options = {}, std::string* whyNot = nullptr);
    // Loads a scene of the real content folder.
    void loadContentScene(const std::string& name);
    // Runs frames; returns the last one as drawn.
    const tb::Image8& frames(int n);
    // Queues an event for the next frame. Mouse events also move the virtual screen's own pointer
    // there, so the window system's motion (the pointer entering the new window, say) agrees with
    // the synthetic events instead of dragging the press back to where the pointer was.
    void push(const SDL_Event& e);
};

// SDL events as the window system would deliver them (window coordinates).
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT);
SDL_Event mouseMotion(int x, int y, int dx, int dy, bool leftHeld);
SDL_Event mouseWheel(int dx, int dy);
SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny, float ndx = 0, float ndy = 0);
SDL_Event key(bool down, SDL_Scancode code);

}  // namespace tbtest

// Skips the test when there is no display to open a window on; fails when there is one but the
// window still does not open.
#define TB_OPEN_OR_SKIP(harness, options)                                           \
    do {                                                                            \
        std::string whyNot_;                                                        \
        if (!(harness).open((options), &whyNot_)) {                                 \
            if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: " << whyNot_; \
            FAIL() << "window did not open: " << whyNot_;                           \
        }                                                                           \
    } while (0)
