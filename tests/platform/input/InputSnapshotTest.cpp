// The input state as a recording keeps it: what a frame read, captured, put back in another
// engine, reads the same through every reader, and two captures of one state are equal.
#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"

#include <gtest/gtest.h>

#include <memory>

using tb::Input;
using tb::InputFeed;
using tb::InputSnapshot;

namespace {

// Everything a reader can ask, as one comparable record.
struct Seen {
    std::vector<tb::Touch> touches;
    // Three slots per button, in the order held, went down, went up: button 1 fills 3, 4 and 5.
    std::array<bool, 9> mouse{};
    glm::vec2 position{0}, scroll{0};
    std::array<float, 7> axes{};
    std::array<bool, 12> keys{};
    bool any = false;
    int w = 0, h = 0;
    // Being defaulted, it takes in a field added later without further work. Floats are compared
    // with no tolerance.
    bool operator==(const Seen&) const = default;
};

// The static readers name no engine, so the call has to be made while the engine it is meant for
// is alive.
Seen seen() {
    Seen s;
    s.touches = Input::touches();
    for (int b = 0; b < 3; ++b) {
        s.mouse[size_t(b * 3)] = Input::getMouseButton(b);
        s.mouse[size_t(b * 3 + 1)] = Input::getMouseButtonDown(b);
        s.mouse[size_t(b * 3 + 2)] = Input::getMouseButtonUp(b);
    }
    s.position = Input::mousePosition();
    s.scroll = Input::mouseScrollDelta();
    s.axes = {Input::getAxis("Horizontal"),       Input::getAxis("Vertical"), Input::getAxisRaw("Horizontal"),
              Input::getAxisRaw("Vertical"),      Input::getAxis("Mouse X"),  Input::getAxis("Mouse Y"),
              Input::getAxis("Mouse ScrollWheel")};
    int i = 0;
    // Up, Left and Space are pressed by the frames below. Escape is pressed only in the second
    // engine before the restore, so its three slots show whether old state is cleared.
    for (const char* k : {"Up", "Left", "Space", "Escape"}) {
        s.keys[size_t(i++)] = Input::getKey(k);
        s.keys[size_t(i++)] = Input::getKeyDown(k);
        s.keys[size_t(i++)] = Input::getKeyUp(k);
    }
    s.any = Input::anyKey();
    s.w = tb::Screen::width();
    s.h = tb::Screen::height();
    return s;
}

}  // namespace

TEST(InputSnapshot, ACapturedFrameReadsTheSameWhenPutBackInAnotherEngine) {
    // Frames a player makes: a key held while another taps, a touch moving, a stick, a wheel.
    const std::vector<std::function<void()>> frames = {
        [] {
            InputFeed::keyDown("Up");
            InputFeed::touchDown(5, {100, 200});
            InputFeed::setScreen(1024, 768, 120);
        },
        [] {
            // Down and up within one frame: the key is not held at the end, yet its readers must
            // still agree after the restore.
            InputFeed::keyDown("Space");
            InputFeed::keyUp("Space");
            InputFeed::touchMove(5, {110, 190});
        },
        [] {
            InputFeed::mouseMove({300, 40}, {4, -2});
            InputFeed::mouseButton(1, true);
            InputFeed::mouseScroll({0, 2});
        },
        [] {
            InputFeed::setAnalogAxis("Horizontal", -0.4f);
            InputFeed::touchUp(5, {110, 190});
            InputFeed::keyDown("Left");
        },
        [] {
            InputFeed::keyUp("Up");
            InputFeed::mouseButton(1, false);
        },
    };
    // Each pass plays frames 0 to n from the start in a fresh engine, so the state is compared
    // after each of the five. With n = 2, Up and touch 5 are still down from the first frame.
    for (size_t n = 0; n < frames.size(); ++n) {
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        // Declared outside the inner block because the recorded engine is destroyed at its end,
        // before the second one is made.
        InputSnapshot snap, again;
        Seen original;
        {
            tb::Engine recorded;
            for (size_t i = 0; i <= n; ++i) {
                InputFeed::beginFrame();
                frames[i]();
                InputFeed::endFrame(1.0f / 60.0f);
            }
            InputFeed::capture(snap);
            InputFeed::capture(again);
            original = seen();
        }
        EXPECT_EQ(snap.keys, again.keys);
        EXPECT_EQ(snap.touches, again.touches);
        tb::Engine replayed;
        InputFeed::keyDown("Escape");  // whatever the host had is replaced
        InputFeed::restore(snap);
        EXPECT_TRUE(seen() == original);
        InputSnapshot back;
        // Capturing again from the second engine compares the stored state itself, not just what
        // seen() asks for.
        InputFeed::capture(back);
        EXPECT_EQ(back.keys, snap.keys);
        EXPECT_EQ(back.analog, snap.analog);
        EXPECT_EQ(back.touches, snap.touches);
    }
}

TEST(InputSnapshot, OnlyKeysInUseAreKeptAndInNameOrder) {
    tb::Engine e;
    InputFeed::beginFrame();
    InputFeed::keyDown("W");
    InputFeed::keyDown("A");
    InputFeed::keyDown("Left");
    InputFeed::endFrame(0.016f);
    InputFeed::beginFrame();
    InputFeed::keyUp("Left");
    InputFeed::endFrame(0.016f);
    InputFeed::beginFrame();  // "left" went up a frame ago: idle now
    InputFeed::endFrame(0.016f);
    InputSnapshot s;
    InputFeed::capture(s);
    ASSERT_EQ(s.keys.size(), 2u);
    // W was pressed before A, so this order comes from sorting, and the names are kept in lower
    // case.
    EXPECT_EQ(s.keys[0].name, "a");
    EXPECT_EQ(s.keys[1].name, "w");
    // Equality, not a bit test: the press is two frames old, so held must be the only bit left.
    EXPECT_EQ(s.keys[0].bits, InputSnapshot::kHeld);
}
