// SDL events as the window system delivers them, mapped onto the engine's input state: the mouse
// as pointer and as one touch, fingers in pixels, the wheel, key names, losing focus.
#include "DesktopTestSupport.hpp"
#include "desktop/InputMapper.hpp"
#include "platform/input/Input.hpp"

#include <gtest/gtest.h>

#include <vector>

using tb::Input;
using tb::InputFeed;
using tb::TouchPhase;
using namespace tbtest;

namespace {

// These tests turn hand-built SDL events into the input state the game reads. Each test gets its
// own mapper, set up for a window with two pixels per window unit, and passes events through
// frame(), which hands them to the mapper between the feed's begin and end calls. The results are
// then read back through the static Input and Screen queries. Order matters: presses, releases and
// touch phases describe the latest frame, so they are checked before the next frame() call.
struct Mapping : ::testing::Test {
    tb::InputMapper mapper;
    void SetUp() override {
        // A high-density window: 640 x 360 window units over 1280 x 720 pixels.
        mapper.setWindowMetrics(640, 360, 1280, 720, 192.0f);
    }
    // One call is one game frame of 1/60 second. Events in the same list land in the same frame,
    // and an empty list lets a frame pass with no new input.
    void frame(const std::vector<SDL_Event>& events) {
        InputFeed::beginFrame();
        for (const SDL_Event& e : events) mapper.handle(e);
        InputFeed::endFrame(1.0f / 60.0f);
    }
};

TEST_F(Mapping, ScreenIsReportedInPixelsWithItsDensity) {
    EXPECT_EQ(tb::Screen::width(), 1280);
    EXPECT_EQ(tb::Screen::height(), 720);
    EXPECT_EQ(tb::Screen::dpi(), 192.0f);
}

TEST_F(Mapping, TheLeftMouseButtonIsAPointerAndOneTouch) {
    frame({mouseMotion(100, 50, 0, 0, false), mouseButton(true, 100, 50)});
    EXPECT_EQ(Input::mousePosition(), glm::vec2(200, 100));  // window units to pixels
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // An assert rather than an expect, so the test stops here instead of asking for a touch that
    // does not exist.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::getTouch(0).fromMouse);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(200, 100));

    frame({mouseMotion(110, 45, 10, -5, true)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // The motion of (10, -5) window units doubles to (20, -10) pixels. The mouse axes are a tenth
    // of that, with y negated because window y grows downwards.
    EXPECT_EQ(Input::getTouch(0).deltaPosition, glm::vec2(20, -10));
    EXPECT_NEAR(Input::getAxis("Mouse X"), 2.0f, 1e-5f);
    EXPECT_NEAR(Input::getAxis("Mouse Y"), 1.0f, 1e-5f);  // moved up the screen

    frame({mouseButton(false, 110, 45)});
    EXPECT_TRUE(Input::getMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed in the frame of its release and is gone one frame later.
    frame({});
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Mapping, OtherMouseButtonsAreNoTouch) {
    // SDL numbers the middle button 2 and the right one 3, while the game has right as 1 and
    // middle as 2, so the two are swapped and not just shifted.
    frame({mouseButton(true, 10, 10, SDL_BUTTON_RIGHT), mouseButton(true, 10, 10, SDL_BUTTON_MIDDLE),
           mouseMotion(20, 20, 10, 10, false)});
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_TRUE(Input::getMouseButton(2));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Mapping, FingersBecomeTouchesInPixelsAndTheirMouseEchoIsIgnored) {
    // SDL can repeat a finger as mouse events marked SDL_TOUCH_MOUSEID. Counting them too would
    // give a third touch and a held left button.
    SDL_Event echoDown = mouseButton(true, 320, 180);
    echoDown.button.which = SDL_TOUCH_MOUSEID;
    SDL_Event echoMove = mouseMotion(330, 180, 10, 0, true);
    echoMove.motion.which = SDL_TOUCH_MOUSEID;

    frame({finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f), echoDown, finger(SDL_FINGERDOWN, 12, 0.25f, 1.0f)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(640, 360));
    EXPECT_EQ(Input::getTouch(1).position, glm::vec2(320, 720));
    EXPECT_FALSE(Input::getTouch(0).fromMouse);
    EXPECT_FALSE(Input::getMouseButton(0));  // the echo did not press the mouse

    frame({finger(SDL_FINGERMOTION, 11, 0.55f, 0.5f), echoMove});
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // Finger positions are fractions of the window: 0.05 of 1280 pixels is 64.
    EXPECT_NEAR(Input::getTouch(0).deltaPosition.x, 64.0f, 1e-3f);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);

    frame({finger(SDL_FINGERUP, 12, 0.25f, 1.0f)});
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Ended);
    frame({});
    ASSERT_EQ(Input::touchCount(), 1);
    // The finger still down is SDL's 11, yet the game sees it as 0, so SDL's ids are not passed
    // on.
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
}

TEST_F(Mapping, TheSameFingerIdOnTwoTouchDevicesIsTwoTouches) {
    SDL_Event a = finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f), b = finger(SDL_FINGERDOWN, 0, 0.9f, 0.9f);
    // Both fingers have id 0, so only the device id tells them apart.
    b.tfinger.touchId = 2;
    frame({a, b});
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(Mapping, WheelNotchesScrollAndFlippedWheelsAreTurnedBack) {
    // A flipped wheel reports its values reversed, so -2 counts as +2 and adds to the other notch:
    // 1 + 2 = 3, or 0.3 on the axis.
    SDL_Event flipped = mouseWheel(0, -2);
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    frame({mouseWheel(0, 1), flipped, mouseWheel(1, 0)});
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(1, 3));
    EXPECT_NEAR(Input::getAxis("Mouse ScrollWheel"), 0.3f, 1e-5f);
}

TEST_F(Mapping, KeysArriveUnderTheGamesNames) {
    struct Case {
        SDL_Scancode code;
        const char* name;
    };
    const Case cases[] = {{SDL_SCANCODE_ESCAPE, "Escape"},
                          {SDL_SCANCODE_SPACE, "Space"},
                          {SDL_SCANCODE_LEFT, "Left"},
                          {SDL_SCANCODE_W, "W"},
                          {SDL_SCANCODE_F3, "F3"},
                          {SDL_SCANCODE_0, "0"},
                          {SDL_SCANCODE_7, "7"},
                          {SDL_SCANCODE_LSHIFT, "LeftShift"},
                          {SDL_SCANCODE_KP_ENTER, "Return"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tb::InputMapper::keyName(c.code), c.name);
        // Earlier keys are never released, so each pass checks a new press while the others are
        // still held.
        frame({key(true, c.code)});
        EXPECT_TRUE(Input::getKeyDown(c.name));
    }
    EXPECT_EQ(tb::InputMapper::keyName(SDL_SCANCODE_VOLUMEUP), "");
}

TEST_F(Mapping, KeyRepeatIsNotANewPressAndArrowsDrive) {
    SDL_Event repeat = key(true, SDL_SCANCODE_UP);
    repeat.key.repeat = 1;
    frame({key(true, SDL_SCANCODE_UP)});
    frame({repeat});
    EXPECT_FALSE(Input::getKeyDown("Up"));
    EXPECT_TRUE(Input::getKey("Up"));
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
    // Only the raw axis is expected to be exactly 1 here; the plain one need only have left zero.
    EXPECT_GT(Input::getAxis("Vertical"), 0.0f);
}

TEST_F(Mapping, LosingFocusLetsGoOfEverything) {
    SDL_Event focusLost{};
    focusLost.type = SDL_WINDOWEVENT;
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame({key(true, SDL_SCANCODE_D), mouseButton(true, 5, 5), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)});
    frame({focusLost});
    EXPECT_FALSE(Input::getKey("D"));
    EXPECT_TRUE(Input::getKeyUp("D"));
    EXPECT_FALSE(Input::getMouseButton(0));
    // The mouse's touch and the finger are both still listed in this frame, as Canceled and not
    // Ended, so a game can tell an interruption from a real release.
    ASSERT_EQ(Input::touchCount(), 2);
    for (const tb::Touch& t : Input::touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
}

}  // namespace
