/*
 * Loads small JSON scenes holding touch pedals, arrows and a steering wheel, puts simulated
 * fingers on them and checks what reaches TouchDrive and what is drawn. Points are given in
 * reference pixels, turned into window pixels by px, and passed to the fixture's press, move and
 * release under a finger id. TouchDrive's gas, brake and steer are shared statics, and the
 * VehicleManager scheme decides which steering control may write to them. A test loads its scene
 * before it looks up objects or presses, and lifts a finger before using its id for a new press.
 * The last driving tests add a bus, to follow the input through to its motion and back to the
 * drawn wheel.
 */
#include "support/UiFixture.hpp"

#include "platform/core/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/OnScreenButton.hpp"
#include "platform/vehicle/OnScreenSteeringWheel.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <cmath>
#include <string>

using tb::MobileController;
using tb::TouchDrive;
using tbtest::canvas;
using tbtest::rect;

namespace {

// The HUD's driving controls, in reference pixels (1280x720 window: 2/3 of a pixel each).
// Left (200, 200), Right (450, 200), Brake (1450, 200), Gas (1700, 200), each 200 x 200; the
// wheel at (960, 400), 300 across.
std::string controlsScene(bool enabled = true) {
    // Spliced into the JSON as a bare true or false, so it must stay unquoted there.
    const std::string on = enabled ? "true" : "false";
    auto button = [&](const char* name, float x, const char* action) {
        return std::string(R"({"name": ")") + name + R"(", "components": [)" + rect(x, 200, 200, 200) +
            R"(, {"type": "Image"}, {"type": "OnScreenButton", "enabled": )" + on + R"(, "action": ")" + action +
            R"("}]})";
    };
    // The object list opened inside canvas is closed only by the raw string after the wheel, so a
    // control added between them needs its own separating comma.
    return "[" +
        canvas("[" + button("Left", 200, "Left") + ", " + button("Right", 450, "Right") + ", " +
               button("Brake", 1450, "Brake") + ", " + button("Gas", 1700, "Gas") + R"(,
        {"name": "Wheel", "components": [)" +
               rect(960, 400, 300, 300) + R"(, {"type": "Image"}, {"type": "OnScreenSteeringWheel", "enabled": )" + on +
               R"(}]}])") +
        "]";
}

// Window pixels of a reference point.
glm::vec2 px(float x, float y) { return {x * 720.0f / 1080.0f, 720.0f - y * 720.0f / 1080.0f}; }

// Fingers are told apart by id, so a test that holds two controls at once must give each press its
// own id; the default is finger 1.
struct Controls : tbtest::UiScene {
    void SetUp() override { UiScene::SetUp(); }
    void TearDown() override { UiScene::TearDown(); }
    void pressAt(glm::vec2 p, long long id = 1) { press(p.x, p.y, id); }
    void moveTo(glm::vec2 p, long long id = 1) { move(p.x, p.y, id); }
    void releaseAt(glm::vec2 p, long long id = 1) { release(p.x, p.y, id); }
    tb::OnScreenSteeringWheel* wheel() { return obj("Canvas/Wheel")->GetComponent<tb::OnScreenSteeringWheel>(); }
    // Drags a finger round the wheel's rim from `fromDeg` to `toDeg` (clockwise on screen
    // positive, 0 at the right), in small steps, and keeps holding it there.
    void turnWheel(float fromDeg, float toDeg, long long id = 1) {
        // Reference (960, 400) becomes window (640, 453.3): both axes shrink by 2/3 and y is
        // flipped, as window pixels count down from the top.
        const glm::vec2 c = px(960, 400);
        // 120 reference pixels are 80 window pixels, inside the wheel's half-width of 150 (100 in
        // the window), so the press lands on the control.
        const float r = 120.0f * 720.0f / 1080.0f;
        // With y growing downwards, a growing angle runs clockwise on screen: -90 is the top of
        // the rim and 0 its right.
        auto at = [&](float deg) {
            return c + r * glm::vec2(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
        };
        pressAt(at(fromDeg), id);
        // Steps of at most 10 degrees keep the direction and the number of turns clear: a single
        // jump from 0 to 400 would end at the same point as one to 40. Equal angles give zero
        // steps, and the loop that divides by steps is then skipped.
        const int steps = int(std::ceil(std::fabs(toDeg - fromDeg) / 10.0f));
        // Each point is worked out from the start angle, so rounding does not add up and the last
        // one lands on toDeg. The finger stays down; the caller has to release the same id.
        for (int i = 1; i <= steps; ++i) moveTo(at(fromDeg + (toDeg - fromDeg) * float(i) / float(steps)), id);
    }
};

// One button, the reference x of its centre and the exact TouchDrive values expected while it is
// held. The name also becomes the test's suffix, so it must be unique and made of characters gtest
// accepts.
struct ButtonCase {
    const char* name;
    float x;
    float gas, brake, steer;
};
struct HeldButtons : Controls, ::testing::WithParamInterface<ButtonCase> {};

TEST_P(HeldButtons, HoldTheirInputWhilePressedAndLetGoOnRelease) {
    const ButtonCase c = GetParam();
    load(controlsScene());
    pressAt(px(c.x, 200));
    step();
    step();  // still held on frames without movement
    EXPECT_EQ(TouchDrive::gas, c.gas);
    EXPECT_EQ(TouchDrive::brake, c.brake);
    EXPECT_EQ(TouchDrive::steer, c.steer);
    releaseAt(px(c.x, 200));
    // No step() is called between the release and these checks, so the input has to be back at
    // zero once releaseAt returns.
    EXPECT_EQ(TouchDrive::gas, 0.0f);
    EXPECT_EQ(TouchDrive::brake, 0.0f);
    EXPECT_EQ(TouchDrive::steer, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EachButton, HeldButtons,
                         ::testing::Values(ButtonCase{"Gas", 1700, 1, 0, 0}, ButtonCase{"Brake", 1450, 0, 1, 0},
                                           ButtonCase{"Left", 200, 0, 0, -1}, ButtonCase{"Right", 450, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, ButtonsShowThePressAndSlidingOffLetsGo) {
    load(controlsScene());
    auto* img = obj("Canvas/Gas")->GetComponent<tb::Image>();
    // A copy taken before the press, since the press changes the image's own colour.
    const tb::Color normal = img->color;
    pressAt(px(1700, 200));
    EXPECT_EQ(img->color, obj("Canvas/Gas")->GetComponent<tb::OnScreenButton>()->pressedColor);
    // The button reaches from y 100 to 300, so 400 is clear of it while 220, used below, is back
    // inside.
    moveTo(px(1700, 400));  // off the top of the button
    EXPECT_EQ(TouchDrive::gas, 0.0f);
    EXPECT_EQ(img->color, normal);
    moveTo(px(1700, 220));
    EXPECT_EQ(TouchDrive::gas, 1.0f) << "back on while the finger is still down";
    moveTo(px(1450, 200));  // onto the brake: that finger was the gas button's
    EXPECT_EQ(TouchDrive::brake, 0.0f);
    releaseAt(px(1450, 200));
    EXPECT_EQ(img->color, normal);
}

TEST_F(Controls, TwoFingersWorkTwoControlsAtOnce) {
    load(controlsScene());
    pressAt(px(1700, 200), 1);
    pressAt(px(450, 200), 2);
    EXPECT_EQ(TouchDrive::gas, 1.0f);
    EXPECT_EQ(TouchDrive::steer, 1.0f);
    // Right gives +1 and left -1, so the sum is 0.
    pressAt(px(200, 200), 3);
    EXPECT_EQ(TouchDrive::steer, 0.0f) << "left and right together cancel out";
    releaseAt(px(1700, 200), 1);
    EXPECT_EQ(TouchDrive::gas, 0.0f);
    // Fingers 2 and 3 are still down here: lifting the gas finger must not disturb the arrows'
    // balance.
    EXPECT_EQ(TouchDrive::steer, 0.0f);
}

TEST_F(Controls, TheWheelTurnsWithTheDragAndSpringsBackWhenLetGo) {
    // Set before the press, because under the touch-button scheme the wheel takes no touches.
    tb::VehicleManager::setMobileController(MobileController::SteeringWheel);
    load(controlsScene());
    turnWheel(-90, 0);  // from the top of the rim to its right: a quarter turn clockwise
    EXPECT_NEAR(wheel()->angle(), 90.0f, 0.5f);
    // Full lock is 200 degrees of wheel, so a quarter turn steers 90 / 200 = 0.45.
    EXPECT_NEAR(TouchDrive::steer, 90.0f / 200.0f, 0.01f);
    // Turning the X axis by the drawn rotation shows where the wheel's right side went. Here
    // angles count anticlockwise, so a clockwise quarter turn reads -90.
    const tb::Vec3 shown = obj("Canvas/Wheel")->transform().localRotation() * tb::Vec3(1, 0, 0);
    EXPECT_NEAR(glm::degrees(std::atan2(shown.y, shown.x)), -90.0f, 0.5f) << "drawn turned clockwise";

    // This point lies straight to the right of the wheel's centre, the same direction as the end
    // of the drag, so the release itself adds no turn.
    releaseAt(px(1200, 400));
    EXPECT_GT(wheel()->angle(), 0.0f) << "springs back over a few frames, not at once";
    EXPECT_LT(wheel()->angle(), 90.0f);
    for (int i = 0; i < 20; ++i) step();
    // Compared exactly: the spring has to arrive at zero, not just come near it.
    EXPECT_EQ(wheel()->angle(), 0.0f);
    EXPECT_EQ(TouchDrive::steer, 0.0f);
}

TEST_F(Controls, TheWheelStopsAtFullLockAndTurnsBothWays) {
    tb::VehicleManager::setMobileController(MobileController::SteeringWheel);
    load(controlsScene());
    turnWheel(0, 400);  // more than a turn clockwise
    // The finger went 400 degrees round, but the wheel is held at exactly 200 and the steering at
    // 1.
    EXPECT_EQ(wheel()->angle(), 200.0f);
    EXPECT_EQ(TouchDrive::steer, 1.0f);
    // Back the other way from where the finger is: the wheel comes off the stop at once.
    for (float a = 400; a >= -100; a -= 10) {
        // The finger goes back 500 degrees, from 400 to -100. Starting from the stop at 200, the
        // wheel needs 400 of them to reach -200 and is held there. Had it stored the 200 degrees
        // turned past the stop, it would end at 400 - 500 = -100 and the check below would fail.
        const glm::vec2 c = px(960, 400);
        moveTo(c + 80.0f * glm::vec2(std::cos(glm::radians(a)), std::sin(glm::radians(a))));
    }
    EXPECT_NEAR(wheel()->angle(), -200.0f, 0.5f);
    EXPECT_EQ(TouchDrive::steer, -1.0f);
}

TEST_F(Controls, EachSchemeSteersOnlyWithItsOwnControls) {
    load(controlsScene());
    // Touch buttons: the wheel does not steer.
    turnWheel(-90, 0);
    EXPECT_EQ(TouchDrive::steer, 0.0f);
    releaseAt(px(1200, 400));
    pressAt(px(450, 200));
    EXPECT_EQ(TouchDrive::steer, 1.0f);
    releaseAt(px(450, 200));

    // Steering wheel: left and right do not steer, the pedals still work.
    tb::VehicleManager::setMobileController(MobileController::SteeringWheel);
    pressAt(px(450, 200), 1);
    pressAt(px(1700, 200), 2);
    EXPECT_EQ(TouchDrive::steer, 0.0f);
    EXPECT_EQ(TouchDrive::gas, 1.0f);
    releaseAt(px(450, 200), 1);
    // A third id, because finger 2 is still holding the gas.
    turnWheel(-90, 0, 3);
    EXPECT_NEAR(TouchDrive::steer, 0.45f, 0.01f);
}

TEST_F(Controls, OnlyTheControlsOfTheSchemeInUseAreShown) {
    load(controlsScene());
    // Looks at the Image's enabled flag, as a control of the other scheme is hidden by switching
    // off its picture, not by deactivating its object.
    auto shown = [&](const char* name) { return obj(name)->GetComponent<tb::Image>()->enabled(); };
    step();
    EXPECT_TRUE(shown("Canvas/Left"));
    EXPECT_TRUE(shown("Canvas/Right"));
    EXPECT_FALSE(shown("Canvas/Wheel")) << "touch buttons are the default scheme";
    EXPECT_TRUE(shown("Canvas/Gas"));

    // Held on the right arrow when the player switches to the wheel: the arrow lets go and hides.
    pressAt(px(450, 200), 1);
    EXPECT_EQ(TouchDrive::steer, 1.0f);
    tb::VehicleManager::setMobileController(MobileController::SteeringWheel);
    // The finger stays on the arrow across the switch; one frame is enough for the arrow to let go
    // and the pictures to change.
    step();
    EXPECT_EQ(TouchDrive::steer, 0.0f);
    EXPECT_FALSE(shown("Canvas/Left"));
    EXPECT_FALSE(shown("Canvas/Right"));
    EXPECT_TRUE(shown("Canvas/Wheel"));
    EXPECT_TRUE(shown("Canvas/Brake"));
    releaseAt(px(450, 200), 1);

    // A hidden wheel takes no touches: a drag across it in the touch-button scheme steers nothing.
    tb::VehicleManager::setMobileController(MobileController::TouchButtons);
    step();
    EXPECT_FALSE(shown("Canvas/Wheel"));
    turnWheel(-90, 0, 2);
    EXPECT_EQ(TouchDrive::steer, 0.0f);
    // Zero steer alone would not prove much, since the wheel does not steer in this scheme anyway;
    // held() shows that the touch was not taken at all.
    EXPECT_FALSE(wheel()->held());
}

TEST_F(Controls, EachControlCanBeEnabledAloneAndLetsGoWhenSwitchedOff) {
    load(controlsScene(false));
    auto* gas = obj("Canvas/Gas")->GetComponent<tb::OnScreenButton>();
    pressAt(px(1700, 200));
    EXPECT_EQ(TouchDrive::gas, 0.0f) << "disabled controls do nothing";
    releaseAt(px(1700, 200));

    gas->setEnabled(true);
    pressAt(px(1450, 200), 1);
    pressAt(px(1700, 200), 2);
    // Finger 1 rests on the brake, which was loaded disabled, so enabling the gas must not wake
    // its neighbours.
    EXPECT_EQ(TouchDrive::brake, 0.0f) << "only the gas was switched on";
    EXPECT_EQ(TouchDrive::gas, 1.0f);

    gas->setEnabled(false);  // while held
    // Checked before any step(): disabling lets go by itself. The check after the next frame shows
    // that the finger still resting there does not press it again.
    EXPECT_EQ(TouchDrive::gas, 0.0f);
    step();
    EXPECT_EQ(TouchDrive::gas, 0.0f);

    // Hiding the control's object lets go as well.
    gas->setEnabled(true);
    // Lifted and pressed afresh, so the check does not depend on whether a re-enabled button picks
    // up a finger already down.
    releaseAt(px(1700, 200), 2);
    pressAt(px(1700, 200), 2);
    EXPECT_EQ(TouchDrive::gas, 1.0f);
    obj("Canvas/Gas")->SetActive(false);
    EXPECT_EQ(TouchDrive::gas, 0.0f);
}

TEST_F(Controls, APanelOverTheControlsTakesTheTouch) {
    // Pause covers the full 1920 x 1080 canvas and comes after Gas in the list, so it lies on top.
    // A plain Image is enough to stop the touch.
    load("[" +
         canvas(R"([{"name": "Gas", "components": [)" + rect(1700, 200, 200, 200) +
                R"(, {"type": "Image"}, {"type": "OnScreenButton", "action": "Gas"}]},
                    {"name": "Pause", "components": [)" +
                rect(960, 540, 1920, 1080) + R"(, {"type": "Image"}]}])") +
         "]");
    pressAt(px(1700, 200));
    EXPECT_EQ(TouchDrive::gas, 0.0f);
    releaseAt(px(1700, 200));
    obj("Canvas/Pause")->SetActive(false);
    pressAt(px(1700, 200));
    EXPECT_EQ(TouchDrive::gas, 1.0f);
}

TEST_F(Controls, APressRunsTheControlsListenersOnce) {
    // Note starts inactive and serves as a flag: the listener's SetActive makes it visible that
    // the press ran.
    load("[" +
         canvas(R"([{"name": "Gas", "components": [)" + rect(1700, 200, 200, 200) +
                R"(, {"type": "Image"}, {"type": "OnScreenButton", "action": "Gas",
                     "onPressed": [{"target": "@Canvas/Note", "op": "SetActive", "arg": true}]}]},
                    {"name": "Note", "active": false}])") +
         "]");
    EXPECT_FALSE(obj("Canvas/Note")->activeSelf());
    pressAt(px(1700, 200));
    EXPECT_TRUE(obj("Canvas/Note")->activeSelf());
    // The flag is lowered by hand while the finger is still down, so a listener run again by
    // holding or moving would raise it.
    obj("Canvas/Note")->SetActive(false);
    step();
    moveTo(px(1700, 210));
    EXPECT_FALSE(obj("Canvas/Note")->activeSelf()) << "only when the finger first presses";
}

// The controls and a bus on flat ground in one scene: what a finger holds reaches the bus.
TEST_F(Controls, HeldControlsDriveTheBus) {
    std::string scene = controlsScene();
    scene.pop_back();  // the closing bracket of the object list
    scene += R"(,
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]},
      {"name": "Bus", "tag": "Player", "position": [0, 1.1, 0], "components": [
        {"type": "Rigidbody", "mass": 12000},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [2.55, 2.9, 12]},
        {"type": "CarController"}]}])";
    load(scene);
    auto* bus = obj("Bus")->GetComponent<tb::CarController>();
    auto& busPose = obj("Bus")->transform();

    pressAt(px(1700, 200), 1);  // gas
    // 180 frames at 60 a second.
    for (int i = 0; i < 180; ++i) step();
    EXPECT_GT(bus->currentSpeedKmh, 10.0f) << "three seconds on the gas";
    // Heading is 0 along +Z and grows towards +X. The plain difference taken below works because
    // the bus starts unrotated and turns for only two seconds; a heading crossing 180 degrees
    // would jump by 360.
    const float headingBefore = glm::degrees(std::atan2(busPose.forward().x, busPose.forward().z));
    pressAt(px(450, 200), 2);  // and right
    for (int i = 0; i < 120; ++i) step();
    const float headingAfter = glm::degrees(std::atan2(busPose.forward().x, busPose.forward().z));
    EXPECT_GT(headingAfter - headingBefore, 5.0f) << "turned right (clockwise seen from above)";

    releaseAt(px(1700, 200), 1);
    releaseAt(px(450, 200), 2);
    pressAt(px(1450, 200), 1);  // brake
    // Ends as soon as the bus has all but stopped; the limit of 300 frames, five seconds, keeps a
    // bus that does not brake from hanging the test.
    for (int i = 0; i < 300 && bus->currentSpeedKmh > 0.5f; ++i) step();
    EXPECT_LT(bus->currentSpeedKmh, 0.5f) << "the brake brings it to a stop";
}

// The wheel on screen shows where the bus's wheels point whatever steers them: the keys, with
// the wheel left alone, turn it to the turn that gives full lock (less of a turn at a higher
// sensitivity); a finger on it shows the finger's turn.
TEST_F(Controls, TheWheelShowsWhereTheBusesWheelsPoint) {
    tb::VehicleManager::setMobileController(MobileController::SteeringWheel);
    std::string scene = controlsScene();
    scene.pop_back();
    scene += R"(,
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]},
      {"name": "Bus", "tag": "Player", "position": [0, 1.1, 0], "components": [
        {"type": "Rigidbody", "mass": 12000},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [2.55, 2.9, 12]},
        {"type": "CarController"}]}])";
    load(scene);
    auto* bus = obj("Bus")->GetComponent<tb::CarController>();
    // Negated so that clockwise is positive like shownAngle(), but atan2 only gives -180 to 180,
    // so larger turns come back wrapped.
    auto drawn = [&] {
        const tb::Vec3 r = obj("Canvas/Wheel")->transform().localRotation() * tb::Vec3(1, 0, 0);
        return -glm::degrees(std::atan2(r.y, r.x));  // clockwise positive
    };
    tb::InputFeed::keyDown("Left");
    for (int i = 0; i < 30; ++i) step();
    // A wide band, from -1.0 to -0.2: the exact ramp does not matter here, only that the wheel's
    // angle matches the steering while it moves.
    EXPECT_NEAR(bus->currentSteer, -0.6f, 0.4f) << "on its way to the lock";
    EXPECT_NEAR(wheel()->shownAngle(), bus->currentSteer * 200.0f, 0.5f);
    for (int i = 0; i < 60; ++i) step();
    EXPECT_EQ(bus->currentSteer, -1.0f);
    // 200 degrees to the left wraps round to 160 when read from the drawn rotation.
    EXPECT_NEAR(drawn(), -200.0f + 360.0f, 0.5f) << "drawn at full lock to the left";
    // If the shown angle were fed back as input, the keys' steering would go on holding itself
    // after the key is let go.
    EXPECT_EQ(TouchDrive::steer, 0.0f) << "showing is not steering";
    tb::InputFeed::keyUp("Left");
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(wheel()->shownAngle(), 0.0f);

    tb::VehicleManager::setSteeringSensitivity(1.25f);
    tb::InputFeed::keyDown("Right");
    for (int i = 0; i < 90; ++i) step();
    // Full lock now takes 200 / 1.25 = 160 degrees of wheel.
    EXPECT_NEAR(wheel()->shownAngle(), 160.0f, 0.5f);
    tb::InputFeed::keyUp("Right");
    // Lets the wheels come back to the middle before the finger takes over.
    for (int i = 0; i < 30; ++i) step();

    turnWheel(-90, 0);
    EXPECT_NEAR(wheel()->shownAngle(), 90.0f, 0.5f) << "held, the finger's turn";
    // The same 90 degrees that gave 0.45 at sensitivity 1 now give 0.5625.
    EXPECT_NEAR(TouchDrive::steer, 90.0f * 1.25f / 200.0f, 0.01f) << "which steers more at a higher sensitivity";
    releaseAt(px(1200, 400));
}

TEST_F(Controls, AnUnknownActionIsAContentErrorNamingThePlace) {
    // The load has to fail, and its message must name the scene file, the field and the bad value,
    // so that whoever wrote the scene can find the mistake.
    const std::string err = loadError("[" +
                                      canvas(R"([{"name": "Gas", "components": [)" + rect(1700, 200, 200, 200) +
                                             R"(, {"type": "OnScreenButton", "action": "Nitro"}]}])") +
                                      "]");
    EXPECT_NE(err.find("T.json"), std::string::npos) << err;
    EXPECT_NE(err.find("action"), std::string::npos) << err;
    EXPECT_NE(err.find("Nitro"), std::string::npos) << err;
}

}  // namespace
