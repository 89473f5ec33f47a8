// The input state as hosts fill it: touch phases across frames, presses that begin and end
// inside one frame, key and button edges, and the driving and pointer axes.
#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using tb::Input;
using tb::InputFeed;
using tb::TouchPhase;

namespace {

struct InputState : ::testing::Test {
    tb::Engine engine;  // the input it reads and writes is this engine's
    // One host frame: new frame, the events, then the axes settle.
    static void frame(const std::function<void()>& events = {}, float dt = 1.0f / 60.0f) {
        // Events have to fall between beginFrame and endFrame: the first moves on from the last
        // frame's edges and phases, the second lets the axes ramp by dt.
        InputFeed::beginFrame();
        // An empty std::function tests false, so frame() and the {} entries in the tables stand
        // for a frame without events. Calling an empty one would throw.
        if (events) events();
        InputFeed::endFrame(dt);
    }
};

// The three vectors run in parallel, one entry per frame. The loop is bounded by frames alone, so
// phases and deltas must be at least as long, even where "-" leaves the delta unused.
struct PhaseCase {
    const char* name;
    std::vector<std::function<void()>> frames;  // events of each frame for host id 7
    std::vector<std::string> phases;            // phase seen after each frame, "-" for no touch
    std::vector<glm::vec2> deltas;              // delta seen after each frame
};

TEST_F(InputState, TouchPhasesFollowTheFingerFrameByFrame) {
    // These return closures that run later, inside frame(), so the coordinates are captured by
    // value.
    auto down = [](float x, float y) { return [=] { InputFeed::touchDown(7, {x, y}); }; };
    auto move = [](float x, float y) { return [=] { InputFeed::touchMove(7, {x, y}); }; };
    auto up = [](float x, float y) { return [=] { InputFeed::touchUp(7, {x, y}); }; };
    auto none = [] {};
    const std::vector<PhaseCase> cases = {
        {"press, hold, drag, lift",
         {down(10, 10), none, move(15, 12), none, up(15, 12), none},
         {"Began", "Stationary", "Moved", "Stationary", "Ended", "-"},
         {{0, 0}, {0, 0}, {5, 2}, {0, 0}, {0, 0}, {0, 0}}},
        {"several moves in one frame add up",
         {down(0, 0),
          [] {
              // Moves carry absolute positions. The steps (3, 0) and (5, -4) add up to the (8, -4)
              // expected, measured from where the last frame ended.
              InputFeed::touchMove(7, {3, 0});
              InputFeed::touchMove(7, {8, -4});
          }},
         {"Began", "Moved"},
         {{0, 0}, {8, -4}}},
        {"moving in the frame it began stays Began and moves the start",
         {[] {
              // The frame shows Began with no delta, yet the position moves on to (4, 4). The next
              // move to (6, 4) therefore reports (2, 0) and not (6, 4).
              InputFeed::touchDown(7, {0, 0});
              InputFeed::touchMove(7, {4, 4});
          },
          move(6, 4)},
         {"Began", "Moved"},
         {{0, 0}, {2, 0}}},
        {"a tap inside one frame is seen over two",
         {[] {
              // The lift is held back for a frame, so code that looks once a frame still sees
              // Began before Ended.
              InputFeed::touchDown(7, {5, 5});
              InputFeed::touchUp(7, {5, 5});
          },
          none, none},
         {"Began", "Ended", "-"},
         {{0, 0}, {0, 0}, {0, 0}}},
        {"lifting with movement reports it", {down(0, 0), up(0, 9)}, {"Began", "Ended"}, {{0, 0}, {0, 9}}},
        {"cancel",
         {down(1, 1), [] { InputFeed::touchCancel(7); }, none},
         {"Began", "Canceled", "-"},
         {{0, 0}, {0, 0}, {0, 0}}},
        {"a move of zero is no movement", {down(3, 3), move(3, 3)}, {"Began", "Stationary"}, {{0, 0}, {0, 0}}},
        {"events for a touch that never began are ignored", {move(3, 3), up(3, 3)}, {"-", "-"}, {{0, 0}, {0, 0}}},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        tb::Engine fresh;  // each case starts from no input
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            frame(c.frames[f]);
            if (c.phases[f] == "-") {
                EXPECT_EQ(Input::touchCount(), 0);
                continue;
            }
            // Stops the test when there is no touch, as the lines below read touch 0.
            ASSERT_EQ(Input::touchCount(), 1);
            EXPECT_EQ(tb::touchPhaseName(Input::getTouch(0).phase), c.phases[f]);
            EXPECT_EQ(Input::getTouch(0).deltaPosition, c.deltas[f]);
        }
    }
}

TEST_F(InputState, FingerIdsAreTheLowestFreeAndStayWithTheirTouch) {
    frame([] {
        InputFeed::touchDown(100, {0, 0});
        InputFeed::touchDown(200, {50, 0});
    });
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);

    frame([] { InputFeed::touchUp(100, {0, 0}); });
    // In the frame of the lift the touch is still listed as Ended; it takes this further frame to
    // drop it and free its id.
    frame();  // the first finger is gone; its id is free again
    frame([] { InputFeed::touchDown(300, {9, 9}); });
    ASSERT_EQ(Input::touchCount(), 2);
    // The index follows the order of arrival, not the finger id. The older touch slides to index 0
    // and keeps id 1, while the new one takes the free id 0 at index 1. Code that follows a finger
    // must go by fingerId.
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(0).position, glm::vec2(50, 0));
    EXPECT_EQ(Input::getTouch(1).fingerId, 0);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
}

TEST_F(InputState, CancelAllEndsEveryTouchIncludingOneThatJustBegan) {
    frame([] { InputFeed::touchDown(1, {0, 0}); });
    frame([] {
        InputFeed::touchDown(2, {5, 5});
        // The two touches end a frame apart: the older one shows Canceled now, the new one shows
        // Began now and Canceled in the next frame.
        InputFeed::cancelAllTouches();
    });
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);  // seen once before it goes
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The first touch has been dropped, so index 0 is now the second one.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputState, KeyAndButtonEdges) {
    auto key = [](bool d) { return [=] { d ? InputFeed::keyDown("Space") : InputFeed::keyUp("Space"); }; };
    struct Script {
        const char* name;
        std::vector<std::function<void()>> frames;
        std::vector<std::array<bool, 3>> expect;  // held, down, up after each frame
    };
    const std::vector<Script> scripts = {
        {"press, hold, release",
         {key(true), {}, key(false), {}},
         {{{true, true, false}}, {{true, false, false}}, {{false, false, true}}, {{false, false, false}}}},
        {"press and release in one frame are split",
         {[] {
              // The release waits for the next frame, so the key counts as held in this one
              // although the host has already let it go.
              InputFeed::keyDown("Space");
              InputFeed::keyUp("Space");
          },
          {}},
         {{{true, true, false}}, {{false, false, true}}}},
        {"repeats while held do nothing", {key(true), key(true)}, {{{true, true, false}}, {{true, false, false}}}},
        {"release and press again inside one frame: both edges, still held",
         {key(true),
          [] {
              // The key was held before this frame, so nothing is put off here: up and down both
              // show in the same frame and the key ends held. Compare the tap above, whose release
              // moves to the next frame.
              InputFeed::keyUp("Space");
              InputFeed::keyDown("Space");
          }},
         {{{true, true, false}}, {{true, true, true}}}},
        {"release of a key never pressed", {key(false)}, {{{false, false, false}}}},
        {"focus lost releases held keys",
         {key(true), {}, [] { InputFeed::releaseAllKeys(); }},
         {{{true, true, false}}, {{true, false, false}}, {{false, false, true}}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        tb::Engine fresh;  // each script starts from no input
        for (std::size_t f = 0; f < s.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            frame(s.frames[f]);
            EXPECT_EQ(Input::getKey("Space"), s.expect[f][0]);
            EXPECT_EQ(Input::getKeyDown("space"), s.expect[f][1]);  // names ignore case
            EXPECT_EQ(Input::getKeyUp("SPACE"), s.expect[f][2]);
        }
    }
}

TEST_F(InputState, MouseButtonsKeepTheirEdgesApartAndIgnoreUnknownButtons) {
    frame([] {
        InputFeed::mouseButton(1, true);
        // As with keys, a click inside one frame reads as pressed and held now and as released in
        // the next frame.
        InputFeed::mouseButton(1, false);
        // A button outside the known ones is dropped without an error, and reading it gives false.
        InputFeed::mouseButton(7, true);
    });
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_FALSE(Input::getMouseButton(7));
    frame();
    EXPECT_TRUE(Input::getMouseButtonUp(1));
    EXPECT_FALSE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputState, KeyboardAxesRampFallBackAndSnapThroughZero) {
    const float dt = 0.1f;  // 3 units a second: 0.3 a frame
    frame([] { InputFeed::keyDown("Right"); }, dt);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
    // Three more frames would take 0.3 to 1.2, so the exact 1 below shows the cap.
    frame({}, dt);
    frame({}, dt);
    frame({}, dt);
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.0f);  // capped

    // Reversing jumps to zero first instead of sweeping back through the old direction.
    frame(
        [] {
            InputFeed::keyUp("Right");
            InputFeed::keyDown("A");
        },
        dt);
    // From 1.0 a plain ramp would only have come down to 0.7. Going to zero first and then one
    // step of 0.3 gives -0.3.
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.3f, 1e-5f);

    // With no key held the axis falls back at the same 0.3 a frame, here from -0.3 to 0, while the
    // raw axis is at 0 at once.
    frame([] { InputFeed::keyUp("A"); }, dt);
    EXPECT_NEAR(Input::getAxis("Horizontal"), 0.0f, 1e-5f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);

    // Both directions held cancel out; W and Up both drive forward.
    frame(
        [] {
            InputFeed::keyDown("Left");
            InputFeed::keyDown("Right");
            InputFeed::keyDown("W");
        },
        dt);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputState, AnalogAxesWinWhenTheyArePushedFurther) {
    // Set before frame() calls beginFrame, so an analog value has to outlast the start of a frame.
    InputFeed::setAnalogAxis("Horizontal", -0.6f);
    frame([] { InputFeed::keyDown("D"); }, 0.1f);
    // The source with the larger magnitude wins: 0.6 beats the 0.3 the key has ramped to, but
    // loses to the raw key's 1.
    EXPECT_NEAR(Input::getAxis("Horizontal"), -0.6f, 1e-5f);    // keys only at 0.3 yet
    EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 1.0f, 1e-5f);  // raw keys are at full
    InputFeed::setAnalogAxis("Vertical", 3.0f);
    frame({}, 0.1f);
    EXPECT_EQ(Input::getAxis("Vertical"), 1.0f);  // clamped
    // An unknown axis reads as 0 instead of failing.
    EXPECT_EQ(Input::getAxis("No Such Axis"), 0.0f);
}

TEST_F(InputState, PointerAxesAndScrollAreThisFrameOnly) {
    frame([] {
        // Each call passes the position and the movement apart. The last position stands, while
        // the movements add up to (14, -3).
        InputFeed::mouseMove({100, 100}, {4, 2});
        InputFeed::mouseMove({110, 95}, {10, -5});
        InputFeed::mouseScroll({0, 1});
        InputFeed::mouseScroll({0, 2});
    });
    EXPECT_EQ(Input::mousePosition(), glm::vec2(110, 95));
    // The movement is scaled by 0.1, so 14 becomes 1.4, and -3 becomes 0.3 once the vertical sign
    // is turned.
    EXPECT_NEAR(Input::getAxis("Mouse X"), 1.4f, 1e-5f);
    EXPECT_NEAR(Input::getAxis("Mouse Y"), 0.3f, 1e-5f);  // screen y down is axis down
    // The wheel axis is scaled by 0.1 too, so 1 + 2 gives 0.3. mouseScrollDelta keeps the unscaled
    // 3.
    EXPECT_NEAR(Input::getAxis("Mouse ScrollWheel"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 3));
    frame();
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(110, 95));  // the pointer stays where it was
}

TEST_F(InputState, ScreenRejectsNonsenseSizes) {
    InputFeed::setScreen(1920, 1080, 160);
    EXPECT_EQ(tb::Screen::width(), 1920);
    EXPECT_EQ(tb::Screen::dpi(), 160.0f);
    // Sizes below 1 become 1 and a dpi of 0 becomes 96. The earlier 1920 and 160 are not kept, and
    // a division by the width or height never meets a zero.
    InputFeed::setScreen(0, -5, 0);  // a minimised window
    EXPECT_EQ(tb::Screen::width(), 1);
    EXPECT_EQ(tb::Screen::height(), 1);
    EXPECT_EQ(tb::Screen::dpi(), 96.0f);
}

}  // namespace
