/*
 * Owns one SDL window and its OpenGL context from open() to close(), and answers size, density and
 * full-screen queries in between. open() takes the SDL subsystems, the window and the context in
 * that order; once SDL has started, a failure goes through close(), which releases whatever was
 * reached. The windowed size is remembered across full screen so that setFullscreen(false) can
 * restore it. swap() and the size queries hand window_ straight to SDL, so they belong after a
 * successful open().
 */
#include "desktop/Window.hpp"

#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <vector>

namespace tb {
namespace {

// The icon is a small RGBA PNG; a broken one only leaves the window without it.
void setIcon(SDL_Window* window, std::span<const unsigned char> png) {
    if (png.empty()) return;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return;
    image.format = PNG_FORMAT_RGBA;
    // The size comes from the PNG header, so it is bounded before the buffer is allocated: 1024 x
    // 1024 at 4 bytes is 4 MiB at most. Reading has begun by now, so this exit must free libpng's
    // state itself; png_image_finish_read does so on its own.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return;
    }
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
    // The surface borrows the pixel buffer instead of copying it, so it has to be freed before the
    // vector goes out of scope.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(image.width), int(image.height), 32,
                                                              int(image.width) * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowSettings& s, std::string& error) {
    // Fingers already arrive as finger events; a mouse faked from them would tap twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window class is the application ID, so the desktop matches the window to its entry.
    // SDL reads these from the environment when it makes the window; one already set wins.
    if (!s.windowClass.empty()) {
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", s.windowClass.c_str(), 0);
        SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", s.windowClass.c_str(), 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // Set only after SDL started, so close() gives back exactly what was taken.
    ownsSdl_ = true;
    // Gamepads are welcome but not needed; a machine without joystick support still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Kept before w and h may change: a 1280 x 720 setting opened full screen on a 1920 x 1080
    // display still returns to 1280 x 720.
    windowedW_ = s.width;
    windowedH_ = s.height;
    int w = s.width, h = s.height;
    SDL_DisplayMode desktop;
    if (s.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        // Opened at the display's size: without a window manager to stretch it, a full-screen
        // window keeps the size it was created with.
        w = desktop.w;
        h = desktop.h;
    }
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        // The message is taken before close(), whose SDL calls could replace it.
        error = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    setIcon(window_, s.iconPng);
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    // Needs the context to be current; epoxy reports ten times the major version plus the minor,
    // so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available";
        close();
        return false;
    }
    return true;
}

// Releases in reverse order of creation and clears each member, so it works after a partial open()
// and a second call does nothing.
void Window::close() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsSdl_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        ownsSdl_ = false;
    }
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

bool Window::fullscreen() const {
    // The desktop flag is made of several bits, one shared with exclusive full screen, so the
    // whole mask is compared.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::setFullscreen(bool on) {
    // Returning when nothing changes also keeps a repeated request from storing the full-screen
    // size as the windowed one.
    if (!window_ || on == fullscreen()) return;
    if (on) {
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_DisplayMode desktop;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) SDL_SetWindowSize(window_, desktop.w, desktop.h);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Full screen is left first, so the size and centring apply to an ordinary window.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

float Window::dpi() const {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // An unknown display, a failed query or a density of zero or less gives 96, so the result is
    // always positive.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) return 96.0f;
    return ddpi;
}

}  // namespace tb
