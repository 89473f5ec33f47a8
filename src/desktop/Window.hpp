#pragma once
// The SDL window with its OpenGL 3.3 core context.
#include <SDL.h>

#include <span>
#include <string>

namespace tb {

struct WindowSettings {
    std::string title = "Town Bus";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = false;
    bool hidden = false;   // benchmarks and tests may not need to see it
    std::span<const unsigned char> iconPng;  // a PNG for the title bar and the task switcher; empty: none
    std::string windowClass;                 // the application ID the desktop knows the game by
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Initialises SDL video, opens the window and makes its GL context current.
    bool open(const WindowSettings& settings, std::string& error);
    void close();
    void swap();

    SDL_Window* sdl() const { return window_; }
    int width() const;  // SDL window units
    int height() const;
    int drawableWidth() const;  // pixels
    int drawableHeight() const;
    float dpi() const;

    // Full screen at the display's own size (the desktop mode, so nothing is switched), or back
    // to the window it was before.
    void setFullscreen(bool on);
    bool fullscreen() const;
    void toggleFullscreen() { setFullscreen(!fullscreen()); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int windowedW_ = 1280, windowedH_ = 720;
    bool ownsSdl_ = false;
};

}  // namespace tb
