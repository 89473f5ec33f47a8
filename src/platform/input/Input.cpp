/*
 * Keeps the frame's keys, mouse, touches, axes and screen size in one State, which InputFeed fills
 * and Input and Screen read. Each frame runs in a fixed order: beginFrame clears the last frame's
 * edges and deltas and delivers releases that were held back, the host's events then change
 * buttons and touch records, and endFrame turns the held keys into axis values. Touch events edit
 * the records, and readers see a plain copy rebuilt after each change. Key and axis names are
 * lowered before a lookup, so the maps hold lower-case names. capture and restore carry what
 * readers see to and from an InputSnapshot.
 */
#include "platform/input/Input.hpp"
#include "platform/core/PerEngine.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace tb {
namespace {

// A press that has not yet been seen by a whole frame keeps its release for the next frame.
struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
    // The release came in the same frame as the press; held and down stay true until newFrame
    // turns this into up.
    bool pendingUp = false;

    void newFrame() {
        down = false;
        up = false;
        // Must follow the clearing of up, or the delayed release would be wiped before a reader
        // saw it.
        if (pendingUp) {
            pendingUp = false;
            held = false;
            up = true;
        }
    }
    // Cancelling a delayed release leaves held and down as the first press set them, so press,
    // release, press in one frame reads as a single press.
    void press() {
        if (pendingUp) {  // released and pressed again inside one frame: still held
            pendingUp = false;
            return;
        }
        if (held) return;  // key repeat
        held = true;
        down = true;
    }
    void release() {
        // Ignores a release for a button that is not held, or whose release is already waiting, so
        // up is not raised twice for one press.
        if (!held || pendingUp) return;
        if (down) {
            pendingUp = true;
            return;
        }
        held = false;
        up = true;
    }
};

// One host touch from press to removal. A record that is finished or waiting to finish no longer
// answers to its hostId, so the same id can press again in that frame and gets a second record.
struct TouchRecord {
    long long hostId = 0;
    Touch touch;
    // Position when the frame began. Deltas are measured from here, so several moves in one frame
    // add up instead of leaving only the last.
    glm::vec2 frameStart{0.0f};
    bool pendingEnd = false;
    bool pendingCancel = false;

    bool finished() const { return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled; }
};

// Keyboard axes behave like a stick pushed by a spring: they ramp up while held, fall back when
// released and jump through zero when the direction flips, so steering by keys is not twitchy.
struct KeyAxis {
    const char* name;
    std::array<const char*, 2> negative;
    std::array<const char*, 2> positive;
    float value = 0.0f;
    // Sampled by endFrame, so it does not change when a key event arrives in between.
    float raw = 0.0f;
};

// At 3 per second a held key takes a third of a second to go from 0 to full; a 0.1 s frame moves
// it by 0.3.
constexpr float kKeySensitivity = 3.0f;  // units per second toward a held direction
constexpr float kKeyGravity = 3.0f;      // units per second back to rest
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kScrollAxisPerNotch = 0.1f;

struct State {
    std::unordered_map<std::string, ButtonState> keys;
    std::array<ButtonState, 3> mouse{};
    glm::vec2 mousePosition{0.0f};
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 scroll{0.0f};
    bool mousePresent = true;
    std::vector<TouchRecord> records;
    std::vector<Touch> touches;  // the readers' view of records, rebuilt whenever they change
    std::unordered_map<std::string, float> analog;
    // Names are in lower case because they are compared with lowered input. The order is also the
    // slot order of keyAxis and keyAxisRaw in a snapshot.
    std::array<KeyAxis, 2> keyAxes{
        {{"horizontal", {"left", "a"}, {"right", "d"}}, {"vertical", {"down", "s"}, {"up", "w"}}}};
    CursorLockMode lock = CursorLockMode::None;
    bool cursorVisible = true;
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
};

State& state() {
    static PerEngine<State> s;
    return s.get();
}

std::string lower(std::string_view name) {
    std::string out(name);
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives null for a key that was never reported. It uses find rather than operator[], so asking
// about a key does not add it to the map.
const ButtonState* findKey(std::string_view name) {
    auto& keys = state().keys;
    auto it = keys.find(lower(name));
    return it == keys.end() ? nullptr : &it->second;
}

bool validButton(int button) { return button >= 0 && button < 3; }

void rebuildTouches() {
    State& s = state();
    s.touches.clear();
    for (const TouchRecord& r : s.records) s.touches.push_back(r.touch);
}

// The pointer goes stale once records grows or is erased from, so use it before doing either.
TouchRecord* liveTouch(long long hostId) {
    for (TouchRecord& r : state().records)
        if (r.hostId == hostId && !r.finished() && !r.pendingEnd && !r.pendingCancel) return &r;
    return nullptr;
}

// Finished touches still occupy their id until beginFrame removes them, so a new finger cannot
// take over an id that readers see ending. With 0 and 2 in use the result is 1.
int lowestFreeFingerId() {
    const auto& records = state().records;
    for (int id = 0;; ++id) {
        bool used =
            std::any_of(records.begin(), records.end(), [id](const TouchRecord& r) { return r.touch.fingerId == id; });
        if (!used) return id;
    }
}

// Reads the keys as they are now. Left and A together give -2, clamped to -1; Left and D cancel to
// 0.
float keyAxisRaw(const KeyAxis& axis) {
    float v = 0.0f;
    for (const char* k : axis.positive)
        if (const ButtonState* b = findKey(k); b && b->held) v += 1.0f;
    for (const char* k : axis.negative)
        if (const ButtonState* b = findKey(k); b && b->held) v -= 1.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

float moveToward(float from, float to, float step) {
    // Landing exactly on the target when it is within one step prevents overshoot and jitter
    // around it.
    if (std::abs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

float analogValue(const std::string& key) {
    auto& analog = state().analog;
    auto it = analog.find(key);
    return it == analog.end() ? 0.0f : it->second;
}

// Compares by size but keeps the sign: 0.4 from keys and -0.7 from a stick give -0.7. On a tie the
// first argument wins.
float larger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

float axisValue(std::string_view name, bool raw) {
    State& s = state();
    std::string key = lower(name);
    // The pointer and wheel axes return before the clamp, so they can exceed 1: 20 pixels to the
    // right read as 2.0.
    if (key == "mouse x") return s.mouseDelta.x * kMouseAxisPerPixel;
    // Negated because pixel y grows downwards while the axis is positive upwards.
    if (key == "mouse y") return -s.mouseDelta.y * kMouseAxisPerPixel;
    if (key == "mouse scrollwheel") return s.scroll.y * kScrollAxisPerNotch;
    float keys = 0.0f;
    for (const KeyAxis& a : s.keyAxes)
        if (key == a.name) keys = raw ? a.raw : a.value;
    // An unknown name finds neither keys nor an analog value and ends up as 0. The raw flag
    // affects only the keys' part.
    return std::clamp(larger(keys, analogValue(key)), -1.0f, 1.0f);
}

}  // namespace

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// ---- read side ----

int Input::touchCount() { return static_cast<int>(state().touches.size()); }

// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// too. The reference points into the list that touch events rebuild, so copy the Touch to keep it.
const Touch& Input::getTouch(int index) { return state().touches.at(static_cast<std::size_t>(index)); }

const std::vector<Touch>& Input::touches() { return state().touches; }

bool Input::getMouseButton(int button) {
    return validButton(button) && state().mouse[static_cast<std::size_t>(button)].held;
}
bool Input::getMouseButtonDown(int button) {
    return validButton(button) && state().mouse[static_cast<std::size_t>(button)].down;
}
bool Input::getMouseButtonUp(int button) {
    return validButton(button) && state().mouse[static_cast<std::size_t>(button)].up;
}
glm::vec2 Input::mousePosition() { return state().mousePosition; }
glm::vec2 Input::mouseScrollDelta() { return state().scroll; }
bool Input::mousePresent() { return state().mousePresent; }

float Input::getAxis(std::string_view name) { return axisValue(name, false); }
float Input::getAxisRaw(std::string_view name) { return axisValue(name, true); }
// Works from the held keys directly, so unlike getAxisRaw it does not wait for endFrame.
float Input::getAxisKeys(std::string_view name) {
    const std::string key = lower(name);
    for (const KeyAxis& a : state().keyAxes)
        if (key == a.name) return keyAxisRaw(a);
    return 0.0f;
}

bool Input::getKey(std::string_view name) {
    const ButtonState* b = findKey(name);
    return b && b->held;
}
bool Input::getKeyDown(std::string_view name) {
    const ButtonState* b = findKey(name);
    return b && b->down;
}
bool Input::getKeyUp(std::string_view name) {
    const ButtonState* b = findKey(name);
    return b && b->up;
}
// Mouse buttons count as keys here.
bool Input::anyKey() {
    const State& s = state();
    for (const auto& [name, b] : s.keys)
        if (b.held) return true;
    return std::any_of(s.mouse.begin(), s.mouse.end(), [](const ButtonState& b) { return b.held; });
}

CursorLockMode Input::cursorLockState() { return state().lock; }
void Input::setCursorLockState(CursorLockMode mode) { state().lock = mode; }
bool Input::cursorVisible() { return state().cursorVisible; }
void Input::setCursorVisible(bool visible) { state().cursorVisible = visible; }

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
float Screen::dpi() { return state().dpi; }

// ---- write side ----

void InputFeed::reset() { state() = State{}; }

void InputFeed::beginFrame() {
    State& s = state();
    for (auto& [name, b] : s.keys) b.newFrame();
    for (ButtonState& b : s.mouse) b.newFrame();
    s.mouseDelta = glm::vec2(0.0f);
    s.scroll = glm::vec2(0.0f);

    // Must run before the waiting ends below are applied; otherwise a touch turned to Ended in
    // this call would vanish before a reader saw it.
    std::erase_if(s.records, [](const TouchRecord& r) { return r.finished(); });
    for (TouchRecord& r : s.records) {
        r.touch.deltaPosition = glm::vec2(0.0f);
        r.frameStart = r.touch.position;
        if (r.pendingEnd) {
            r.touch.phase = TouchPhase::Ended;
            r.pendingEnd = false;
        } else if (r.pendingCancel) {
            r.touch.phase = TouchPhase::Canceled;
            r.pendingCancel = false;
        } else {
            r.touch.phase = TouchPhase::Stationary;
        }
    }
    rebuildTouches();
}

void InputFeed::endFrame(float realDeltaSeconds) {
    State& s = state();
    // A negative time would make the step negative and push the axis away from its target.
    float dt = std::max(realDeltaSeconds, 0.0f);
    for (KeyAxis& a : s.keyAxes) {
        a.raw = keyAxisRaw(a);
        // Also true when opposite keys are held, so the axis then falls back to rest.
        if (a.raw == 0.0f) {
            a.value = moveToward(a.value, 0.0f, kKeyGravity * dt);
        } else {
            // With value 0.6, raw -1 and a 0.1 s frame, the axis drops to 0 and then moves to
            // -0.3, instead of easing down to 0.3.
            if (a.value * a.raw < 0.0f) a.value = 0.0f;  // snap through zero on reversal
            a.value = moveToward(a.value, a.raw, kKeySensitivity * dt);
        }
    }
}

void InputFeed::keyDown(std::string_view name) { state().keys[lower(name)].press(); }
void InputFeed::keyUp(std::string_view name) { state().keys[lower(name)].release(); }

// Covers the mouse buttons too, but not touches. A key pressed in this same frame stays held until
// the next beginFrame.
void InputFeed::releaseAllKeys() {
    State& s = state();
    for (auto& [name, b] : s.keys) b.release();
    for (ButtonState& b : s.mouse) b.release();
}

void InputFeed::mouseMove(glm::vec2 position, glm::vec2 delta) {
    State& s = state();
    s.mousePosition = position;
    // Added up because several moves can arrive in one frame, while the position just takes the
    // latest.
    s.mouseDelta += delta;
}

void InputFeed::mouseButton(int button, bool down) {
    if (!validButton(button)) return;
    ButtonState& b = state().mouse[static_cast<std::size_t>(button)];
    if (down) b.press();
    else b.release();
}

void InputFeed::mouseScroll(glm::vec2 notches) { state().scroll += notches; }
void InputFeed::setMousePresent(bool present) { state().mousePresent = present; }

void InputFeed::touchDown(long long hostId, glm::vec2 position, bool fromMouse) {
    if (liveTouch(hostId)) {  // a lost release: treat the new press as movement
        touchMove(hostId, position);
        return;
    }
    TouchRecord r;
    r.hostId = hostId;
    r.touch.fingerId = lowestFreeFingerId();
    r.touch.position = position;
    r.touch.phase = TouchPhase::Began;
    r.touch.fromMouse = fromMouse;
    r.frameStart = position;
    state().records.push_back(r);
    rebuildTouches();
}

void InputFeed::touchMove(long long hostId, glm::vec2 position) {
    TouchRecord* r = liveTouch(hostId);
    if (!r) return;
    r->touch.position = position;
    // A new touch keeps Began and a zero delta however far it moves in its first frame; beginFrame
    // then restarts the measuring from its latest position.
    if (r->touch.phase != TouchPhase::Began) {
        r->touch.deltaPosition = position - r->frameStart;
        bool moved = r->touch.deltaPosition != glm::vec2(0.0f);
        // A finger that returns to where the frame began counts as Stationary, even if it moved in
        // between.
        r->touch.phase = moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    rebuildTouches();
}

void InputFeed::touchUp(long long hostId, glm::vec2 position) {
    TouchRecord* r = liveTouch(hostId);
    if (!r) return;
    r->touch.position = position;
    // Readers must see Began first, so the end waits for the next beginFrame. A touch already seen
    // ends at once, its last movement included in the delta.
    if (r->touch.phase == TouchPhase::Began) {
        r->pendingEnd = true;
    } else {
        r->touch.deltaPosition = position - r->frameStart;
        r->touch.phase = TouchPhase::Ended;
    }
    rebuildTouches();
}

void InputFeed::touchCancel(long long hostId) {
    TouchRecord* r = liveTouch(hostId);
    if (!r) return;
    if (r->touch.phase == TouchPhase::Began) r->pendingCancel = true;
    else r->touch.phase = TouchPhase::Canceled;
    rebuildTouches();
}

void InputFeed::cancelAllTouches() {
    std::vector<long long> ids;
    for (const TouchRecord& r : state().records) ids.push_back(r.hostId);
    // An id may be listed twice when a finished record and a live one share it; the second call
    // finds no live touch and does nothing.
    for (long long id : ids) touchCancel(id);
}

void InputFeed::setAnalogAxis(std::string_view name, float value) {
    // Stays in force until it is set again, since beginFrame does not clear analog values.
    state().analog[lower(name)] = std::clamp(value, -1.0f, 1.0f);
}

bool operator==(const Touch& a, const Touch& b) {
    return a.fingerId == b.fingerId && a.position == b.position && a.deltaPosition == b.deltaPosition &&
        a.phase == b.phase && a.fromMouse == b.fromMouse;
}

namespace {
// A waiting release is not encoded: a tap reads 3 (held and down) in its first frame, and 4 (up)
// in the next.
unsigned char bitsOf(const ButtonState& b) {
    return static_cast<unsigned char>((b.held ? InputSnapshot::kHeld : 0) | (b.down ? InputSnapshot::kDown : 0) |
                                      (b.up ? InputSnapshot::kUp : 0));
}
ButtonState fromBits(unsigned char bits) {
    ButtonState b;
    b.held = bits & InputSnapshot::kHeld;
    b.down = bits & InputSnapshot::kDown;
    b.up = bits & InputSnapshot::kUp;
    return b;
}
}  // namespace

void InputFeed::capture(InputSnapshot& out) {
    const State& s = state();
    out.keys.clear();
    for (const auto& [name, b] : s.keys) {
        const unsigned char bits = bitsOf(b);
        // Idle keys stay in the map after use, so they are skipped here to keep old presses from
        // making equal states differ.
        if (bits) out.keys.push_back({name, bits});
    }
    // An unordered_map has no dependable iteration order, hence the sort.
    if (out.keys.size() > 1)
        std::sort(out.keys.begin(), out.keys.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (size_t i = 0; i < s.mouse.size(); ++i) out.mouse[i] = bitsOf(s.mouse[i]);
    out.mousePosition = s.mousePosition;
    out.mouseDelta = s.mouseDelta;
    out.scroll = s.scroll;
    out.mousePresent = s.mousePresent;
    out.touches = s.touches;
    out.analog.clear();
    for (const auto& [name, v] : s.analog)
        if (v != 0.0f) out.analog.push_back({name, v});
    if (out.analog.size() > 1)
        std::sort(out.analog.begin(), out.analog.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (size_t i = 0; i < s.keyAxes.size(); ++i) {
        out.keyAxis[i] = s.keyAxes[i].value;
        out.keyAxisRaw[i] = s.keyAxes[i].raw;
    }
    out.width = s.width;
    out.height = s.height;
    out.dpi = s.dpi;
}

void InputFeed::restore(const InputSnapshot& in) {
    State& s = state();
    // Keys missing from the snapshot must read as idle, so all are blanked before the listed ones
    // are written.
    for (auto& [name, b] : s.keys) b = ButtonState{};
    // Names are stored as given and must already be lower case, or findKey would miss them.
    for (const InputSnapshot::Key& k : in.keys) s.keys[k.name] = fromBits(k.bits);
    for (size_t i = 0; i < s.mouse.size(); ++i) s.mouse[i] = fromBits(in.mouse[i]);
    s.mousePosition = in.mousePosition;
    s.mouseDelta = in.mouseDelta;
    s.scroll = in.scroll;
    s.mousePresent = in.mousePresent;
    s.records.clear();
    for (const Touch& t : in.touches) {
        TouchRecord r;
        // The snapshot has no host ids, so later events must address a restored touch by its
        // finger id.
        r.hostId = t.fingerId;
        r.touch = t;
        // Undoes the delta: position (110, 100) with delta (10, 0) gives a start of (100, 100), so
        // further moves in this frame measure correctly.
        r.frameStart = t.position - t.deltaPosition;
        s.records.push_back(r);
    }
    s.touches = in.touches;
    for (auto& [name, v] : s.analog) v = 0.0f;
    for (const InputSnapshot::Analog& a : in.analog) s.analog[a.name] = a.value;
    for (size_t i = 0; i < s.keyAxes.size(); ++i) {
        s.keyAxes[i].value = in.keyAxis[i];
        s.keyAxes[i].raw = in.keyAxisRaw[i];
    }
    s.width = in.width;
    s.height = in.height;
    s.dpi = in.dpi;
}

void InputFeed::setScreen(int width, int height, float dpi) {
    State& s = state();
    // Sizes below 1 become 1, so a window reported as 0 wide does not cause a division by zero in
    // a reader.
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    s.dpi = dpi > 0.0f ? dpi : 96.0f;
}

}  // namespace tb
