#pragma once
// What the player is touching, clicking and pressing this frame. The host (desktop window, headless
// runner, scenario scripts) writes it through InputFeed once per frame before anything reads it;
// game and engine code only reads it through Input and Screen.
//
// Conventions every reader can rely on:
// - Screen positions are window pixels with the origin at the top-left corner and y growing
//   downwards, the same pixels the UI's screen rects use. Touch deltas use the same axes.
// - Every press the player makes shows up as a touch: the left mouse button is a touch too (and
//   a finger on a touch screen is never also reported as the mouse). Hit-test the UI and the
//   on-screen controls from touches alone, or a mouse click would count twice.
// - The mouse pointer (position, buttons 0 left, 1 right, 2 middle, axes) is the real mouse only;
//   it is what mouse-look cameras read.
// - A press and a release that arrive within the same frame are split over two frames, so that
//   every reader sees the press (a fast tap on a touchpad is still a tap).
// - Axes: "Horizontal" and "Vertical" in [-1, 1] (right and forward positive; keys are smoothed,
//   sticks are not), "Mouse X" and "Mouse Y" (pointer movement this frame, right and up
//   positive, 0.1 per pixel), "Mouse ScrollWheel" (0.1 per wheel notch, away from the player
//   positive). Unknown axis names read 0.
// - Key names are case-insensitive: "Escape", "Space", "Left", "Right", "Up", "Down", "Return",
//   "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "F1".."F12", "A".."Z", "0".."9".
#include <glm/vec2.hpp>

#include <array>

#include <string>
#include <string_view>
#include <vector>

namespace tb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* touchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;               // small number, lowest free one, stable while the touch lasts
    glm::vec2 position{0.0f};       // pixels, top-left origin
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame (0 in the Began frame)
    TouchPhase phase = TouchPhase::Began;
    bool fromMouse = false;  // the left mouse button standing in for a finger
};

enum class CursorLockMode { None, Locked, Confined };

// Read side, for the game.
class Input {
public:
    static int touchCount();
    static const Touch& getTouch(int index);  // index in [0, touchCount())
    static const std::vector<Touch>& touches();

    static bool getMouseButton(int button);      // held this frame
    static bool getMouseButtonDown(int button);  // went down this frame
    static bool getMouseButtonUp(int button);    // went up this frame
    static glm::vec2 mousePosition();
    static glm::vec2 mouseScrollDelta();  // wheel notches this frame (x right, y away)
    static bool mousePresent();

    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name);  // unsmoothed: -1, 0 or 1 for keys
    // Only the keys' part of a key axis, unsmoothed: -1, 0 or 1 (0 for any other axis). A reader
    // that treats keys and sticks differently (the bus's steering) reads the keys here and the
    // stick from getAxisRaw while no key is held.
    static float getAxisKeys(std::string_view name);

    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static bool anyKey();

    // Written by the game, applied by the host at the start of the next frame.
    static CursorLockMode cursorLockState();
    static void setCursorLockState(CursorLockMode mode);
    static bool cursorVisible();
    static void setCursorVisible(bool visible);
};

// The whole input state one frame reads, as plain values: what a recording keeps per frame and a
// replay puts back. Keys and analog axes are sorted by name, and only keys that are held, went down
// or went up are listed, so two equal states compare equal.
struct InputSnapshot {
    enum KeyBits : unsigned char { kHeld = 1, kDown = 2, kUp = 4 };
    struct Key {
        std::string name;  // lower case, as the input keeps it
        unsigned char bits = 0;
        bool operator==(const Key&) const = default;
    };
    struct Analog {
        std::string name;
        float value = 0;
        bool operator==(const Analog&) const = default;
    };
    std::vector<Key> keys;
    std::array<unsigned char, 3> mouse{};  // KeyBits of the left, right and middle buttons
    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 scroll{0.0f};
    bool mousePresent = true;
    std::vector<Touch> touches;
    std::vector<Analog> analog;
    std::array<float, 2> keyAxis{};     // "Horizontal", "Vertical" as the keys push them (smoothed)
    std::array<float, 2> keyAxisRaw{};  // the same unsmoothed
    int width = 1280, height = 720;
    float dpi = 96.0f;
};

bool operator==(const Touch& a, const Touch& b);

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
};

// Write side, for hosts and tests. Call beginFrame() once per frame, then report what happened
// since the previous frame, then endFrame(dt) to settle the axes.
class InputFeed {
public:
    static void reset();  // forget everything: no touches, nothing held, default screen
    static void beginFrame();
    static void endFrame(float realDeltaSeconds);

    static void keyDown(std::string_view name);
    static void keyUp(std::string_view name);
    static void releaseAllKeys();  // focus lost: nothing stays held

    static void mouseMove(glm::vec2 position, glm::vec2 delta);  // delta in pixels, y down
    static void mouseButton(int button, bool down);
    static void mouseScroll(glm::vec2 notches);
    static void setMousePresent(bool present);

    // Touches by the host's own id (SDL finger id, or any id the host picks for the mouse).
    static void touchDown(long long hostId, glm::vec2 position, bool fromMouse = false);
    static void touchMove(long long hostId, glm::vec2 position);
    static void touchUp(long long hostId, glm::vec2 position);
    static void touchCancel(long long hostId);
    static void cancelAllTouches();

    // Analog inputs (gamepad sticks and triggers) per axis; the larger of keys and analog wins.
    static void setAnalogAxis(std::string_view name, float value);

    static void setScreen(int width, int height, float dpi);

    // The state the readers see now, into `out` (its storage is reused).
    static void capture(InputSnapshot& out);
    // Makes the readers see exactly `in`, replacing everything the host reported. Touches keep
    // their finger ids; the next beginFrame() goes on from them as from touches the host made.
    static void restore(const InputSnapshot& in);
};

}  // namespace tb
