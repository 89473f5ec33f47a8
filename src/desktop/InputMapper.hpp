#pragma once
// Turns SDL events into the engine's input state. Everything the player does arrives here as an
// SDL_Event, so tests drive the game by handing synthetic events to handle() (or by pushing them
// with SDL_PushEvent for the host loop to poll).
#include <SDL.h>

#include <string>
#include <vector>

namespace tb {

class InputMapper {
public:
    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Window size in SDL's window units and the drawable in pixels; events arrive in the first,
    // the engine reads the second.
    void setWindowMetrics(int windowW, int windowH, int drawableW, int drawableH, float dpi);

    void handle(const SDL_Event& event);
    // Samples the open game controllers into the driving axes; call after the frame's events.
    void pollControllers();
    // Opens every controller already plugged in (SDL also reports them as added events).
    void openConnectedControllers();

    // Our key name for an SDL scancode ("Escape", "Space", "Left", "A", "F3", ...); empty when
    // the key has no name the game could ask for.
    static std::string keyName(SDL_Scancode scancode);

    // The host id under which the left mouse button appears as a touch.
    static constexpr long long kMouseTouchId = -1;

private:
    void openController(int deviceIndex);
    float scaleX() const;
    float scaleY() const;

    int windowW_ = 1280, windowH_ = 720, drawableW_ = 1280, drawableH_ = 720;
    std::vector<SDL_GameController*> controllers_;
};

}  // namespace tb
