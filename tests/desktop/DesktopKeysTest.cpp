// Desktop manners of the window: F11 and Alt+Enter switch between the window and full screen at
// the display's size, and back; Ctrl+Q ends the run; the window carries the game's icon.
#include "DesktopTestSupport.hpp"

#include "desktop/Window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

using tbtest::HostHarness;

// The event is taken by value, so the result of tbtest::key can be passed straight in and returned
// with its modifiers set.
SDL_Event withMod(SDL_Event e, Uint16 mod) {
    e.key.keysym.mod = mod;
    return e;
}

TEST(DesktopKeys, F11AndAltEnterToggleFullScreenAtTheDisplaysSize) {
    HostHarness h;
    tb::DesktopOptions o;
    o.hiddenWindow = false;
    TB_OPEN_OR_SKIP(h, o);
    tb::Window& w = h.host->window();
    SDL_DisplayMode display;
    // Read while the window is still windowed, so the full-screen size is compared with the
    // desktop's own mode.
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0);
    h.frames(2);
    ASSERT_FALSE(w.fullscreen());
    const int windowedW = w.width(), windowedH = w.height();

    struct Press {
        const char* what;
        SDL_Scancode code;
        Uint16 mod;
    };
    // Each shortcut makes the full trip there and back, so the second starts from the same
    // windowed state as the first.
    for (const Press& p :
         {Press{"F11", SDL_SCANCODE_F11, KMOD_NONE}, Press{"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT}}) {
        SCOPED_TRACE(p.what);
        h.push(withMod(tbtest::key(true, p.code), p.mod));
        // The release follows at once, so the key is not still held when the same shortcut is
        // pressed again.
        h.push(withMod(tbtest::key(false, p.code), p.mod));
        h.frames(3);
        EXPECT_TRUE(w.fullscreen());
        EXPECT_EQ(w.drawableWidth(), display.w) << "drawn at the display's size, not a cropped window";
        EXPECT_EQ(w.drawableHeight(), display.h);
        // The same shortcut must also lead back, and to the size saved before the first press.
        h.push(withMod(tbtest::key(true, p.code), p.mod));
        h.push(withMod(tbtest::key(false, p.code), p.mod));
        h.frames(3);
        EXPECT_FALSE(w.fullscreen());
        EXPECT_EQ(w.width(), windowedW) << "back to the window it was";
        EXPECT_EQ(w.height(), windowedH);
    }
}

TEST(DesktopKeys, OpenedFullScreenItDrawsAtTheDisplaysSize) {
    HostHarness h;
    tb::DesktopOptions o;
    // No key is pressed here: the option alone must give the display's size.
    o.fullscreen = true;
    TB_OPEN_OR_SKIP(h, o);
    SDL_DisplayMode display;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0);
    h.frames(2);
    EXPECT_EQ(h.host->window().drawableWidth(), display.w);
    EXPECT_EQ(h.host->window().drawableHeight(), display.h);
}

TEST(DesktopKeys, CtrlQEndsTheRun) {
    HostHarness h;
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    h.frames(1);
    // The key press alone must be enough, and the very next step has to report the end by
    // returning false.
    h.push(withMod(tbtest::key(true, SDL_SCANCODE_Q), KMOD_LCTRL));
    EXPECT_FALSE(h.host->step()) << "the run ends on Ctrl+Q";
}

}  // namespace
