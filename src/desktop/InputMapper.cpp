/*
 * Translates SDL events into InputFeed calls, with positions in drawable pixels. handle() takes
 * one event at a time: keys go on by name, the left mouse button also acts as a touch, and some
 * gamepad buttons pass for keys. Sticks and triggers are not taken from events; pollControllers()
 * reads them and sets two axes. setWindowMetrics() must run before handle(), whose scaling depends
 * on it. The mapper owns the open controllers in controllers_ until they are unplugged or it is
 * destroyed.
 */
#include "desktop/InputMapper.hpp"

#include "platform/input/Input.hpp"

#include <algorithm>
#include <cmath>

namespace tb {
namespace {

struct NamedKey {
    SDL_Scancode code;
    const char* name;
};

// Both Enter keys share one name, so the game cannot tell them apart.
constexpr NamedKey kNamedKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_RETURN, "Return"},
    {SDL_SCANCODE_KP_ENTER, "Return"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_LSHIFT, "LeftShift"},
    {SDL_SCANCODE_RSHIFT, "RightShift"},
    {SDL_SCANCODE_LCTRL, "LeftControl"},
    {SDL_SCANCODE_RCTRL, "RightControl"},
    {SDL_SCANCODE_LALT, "LeftAlt"},
    {SDL_SCANCODE_RALT, "RightAlt"},
};

constexpr float kStickDeadZone = 0.15f;

// Maps a raw axis to -1..1. The clamp is for -32768, which would land just below -1. A push of
// 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and a full push still gives 1.
float stick(Sint16 raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kStickDeadZone) return 0.0f;
    // Rescale past the dead zone so a small push does not jump to 15 %.
    return (v - std::copysign(kStickDeadZone, v)) / (1.0f - kStickDeadZone);
}

// Compares by size but keeps the sign: 0.3 and -0.8 give -0.8. On a tie the first wins.
float larger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

// Gamepad buttons that stand in for keys: A brakes like Space, Start pauses like Escape.
const char* controllerKey(Uint8 button) {
    // B stands for Return. Null means the button has no key, and handle() drops it.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "Space";
        case SDL_CONTROLLER_BUTTON_START: return "Escape";
        case SDL_CONTROLLER_BUTTON_B: return "Return";
        default: return nullptr;
    }
}

// SDL numbers the middle button before the right one; here right is 1 and middle is 2. The -1 for
// other buttons makes handle() ignore them.
int mouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Down, motion and up of one finger must give the same number, so it depends on nothing but the
// two ids: finger 2 on device 5 becomes 2 * 1000003 + 5 = 2000011.
long long fingerHostId(const SDL_TouchFingerEvent& f) {
    // Finger ids are only unique per touch device; fold the device in.
    return static_cast<long long>(f.fingerId) * 1000003LL + static_cast<long long>(f.touchId);
}

}  // namespace

InputMapper::~InputMapper() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

// The floor of 1 keeps scaleX() and scaleY() from dividing by zero when a size is reported as 0.
void InputMapper::setWindowMetrics(int windowW, int windowH, int drawableW, int drawableH, float dpi) {
    windowW_ = std::max(windowW, 1);
    windowH_ = std::max(windowH, 1);
    drawableW_ = std::max(drawableW, 1);
    drawableH_ = std::max(drawableH, 1);
    InputFeed::setScreen(drawableW_, drawableH_, dpi);
}

// SDL gives mouse positions in window units, which differ from pixels on a high-density display:
// with a window 1280 wide and a drawable of 2560, x = 100 becomes 200.
float InputMapper::scaleX() const { return static_cast<float>(drawableW_) / windowW_; }
float InputMapper::scaleY() const { return static_cast<float>(drawableH_) / windowH_; }

// Scancodes name the key's place and not its printed letter, so the names stay put across keyboard
// layouts. Letters, 1 to 9 and F1 to F12 are consecutive in SDL, which allows the arithmetic: C is
// 2 past A. Zero follows 9 there and needs its own case. An empty result means handle() ignores
// the key.
std::string InputMapper::keyName(SDL_Scancode code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('A' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    if (code == SDL_SCANCODE_0) return "0";
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return "F" + std::to_string(1 + (code - SDL_SCANCODE_F1));
    return {};
}

void InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key is thus reported down once.
            if (e.key.repeat) break;
            std::string name = keyName(e.key.keysym.scancode);
            if (name.empty()) break;
            if (e.type == SDL_KEYDOWN) InputFeed::keyDown(name);
            else InputFeed::keyUp(name);
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL also reports fingers as a mouse; those already arrive as finger events.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 pos(e.motion.x * scaleX(), e.motion.y * scaleY());
            InputFeed::mouseMove(pos, {e.motion.xrel * scaleX(), e.motion.yrel * scaleY()});
            InputFeed::touchMove(kMouseTouchId, pos);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int index = mouseButtonIndex(e.button.button);
            if (index < 0) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            glm::vec2 pos(e.button.x * scaleX(), e.button.y * scaleY());
            // Sets the position before the button, so the click counts at the place of the press
            // even if no motion event came first. The zero delta keeps it from looking like
            // movement.
            InputFeed::mouseMove(pos, {0.0f, 0.0f});
            InputFeed::mouseButton(index, down);
            // Lets the mouse drive what listens for touches; right and middle stay plain mouse
            // buttons.
            if (index == 0) {
                if (down) InputFeed::touchDown(kMouseTouchId, pos, true);
                else InputFeed::touchUp(kMouseTouchId, pos);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With reversed scrolling SDL delivers the values negated and says so; this turns them
            // back.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            InputFeed::mouseScroll({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they are multiplied by the
            // drawable size directly: 0.5 of 1280 is 640. scaleX() and scaleY() do not apply.
            glm::vec2 pos(e.tfinger.x * static_cast<float>(drawableW_), e.tfinger.y * static_cast<float>(drawableH_));
            long long id = fingerHostId(e.tfinger);
            if (e.type == SDL_FINGERDOWN) InputFeed::touchDown(id, pos);
            else if (e.type == SDL_FINGERMOTION) InputFeed::touchMove(id, pos);
            else InputFeed::touchUp(id, pos);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // On removal, which is an instance id, while on adding it is a device index. The id
            // therefore has to be compared with that of each open controller.
            auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](SDL_GameController* c) {
                return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which;
            });
            if (it != controllers_.end()) {
                SDL_GameControllerClose(*it);
                controllers_.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (const char* key = controllerKey(e.cbutton.button)) {
                if (e.type == SDL_CONTROLLERBUTTONDOWN) InputFeed::keyDown(key);
                else InputFeed::keyUp(key);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has focus never reach us.
                InputFeed::releaseAllKeys();
                InputFeed::cancelAllTouches();
            }
            break;
        default: break;
    }
}

void InputMapper::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also sends an added event for controllers present at start, which
    // openConnectedControllers() may have opened already. Comparing instance ids keeps one pad
    // from being listed twice.
    for (SDL_GameController* c : controllers_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers_.push_back(c);
}

void InputMapper::openConnectedControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
}

// Both axes start at zero and are set even with no controller, so unplugging one in mid-push
// brings them back to rest. Among several controllers the strongest push wins.
void InputMapper::pollControllers() {
    float horizontal = 0.0f, vertical = 0.0f;
    for (SDL_GameController* c : controllers_) {
        horizontal = larger(horizontal, stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)));
        // Stick up is negative in SDL; forward is positive for us.
        float stickY = -stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        float gas = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        float reverse = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        // The triggers work against each other: gas 1.0 with reverse 0.25 gives 0.75, which beats
        // a stick at 0.4.
        vertical = larger(vertical, larger(stickY, gas - reverse));
    }
    InputFeed::setAnalogAxis("Horizontal", horizontal);
    InputFeed::setAnalogAxis("Vertical", vertical);
}

}  // namespace tb
