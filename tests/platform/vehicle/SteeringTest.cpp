// The bus's steering as a person meets it. Keys, the on-screen arrows and a script that steers by
// keys only say left, nothing or right; each of them goes through the same key steering: a tap
// turns the wheels a little, holding on reaches full lock, letting go brings them back to the
// centre at once, standing quicker than at speed, at the player's sensitivity. A stick steers
// directly. The car controller's steering readout is where the wheels point.
#include "support/BusFixture.hpp"

#include "platform/input/Input.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace tbtest;
using tb::CarController;
using tb::InputFeed;
using tb::MobileController;
using tb::TouchDrive;
using tb::VehicleManager;

namespace {

// One way a person (or a script standing in for one) holds the steering right, and lets go.
struct Source {
    const char* name;
    std::function<void(int direction)> hold;  // -1 left, 0 let go, 1 right
};

const Source kSources[] = {
    {"Keys",
     [](int d) {
         InputFeed::keyUp("Left");
         InputFeed::keyUp("Right");
         if (d) InputFeed::keyDown(d > 0 ? "Right" : "Left");
     }},
    {"OnScreenArrows",
     [](int d) {
         VehicleManager::setMobileController(MobileController::TouchButtons);
         TouchDrive::steer = float(d);
     }},
    {"ScriptByKeys", [](int d) { VehicleManager::setScriptedInput(0, float(d), 1, true); }},
};

struct KeySteer : BusTest, ::testing::WithParamInterface<Source> {
    CarController* car = nullptr;
    void SetUp() override {
        BusTest::SetUp();
        car = bus("Bus");
        step();
    }
    void hold(int d) { GetParam().hold(d); }
    // Seconds until the steering readout meets the condition, at most `limit`.
    float timeUntil(float limit, const std::function<bool(float)>& done) {
        for (float t = 0; t < limit; t += kStep) {
            if (done(car->currentSteer)) return t;
            step();
        }
        return done(car->currentSteer) ? limit : std::numeric_limits<float>::infinity();
    }
};

TEST_P(KeySteer, ATapTurnsTheWheelsALittleHoldingOnReachesFullLockAndLettingGoCentresThem) {
    float most = 0;
    hold(1);
    for (float t = 0; t < 0.15f; t += kStep) {
        step();
        most = std::max(most, car->currentSteer);
    }
    hold(0);
    for (float t = 0; t < 0.3f; t += kStep) {
        step();
        most = std::max(most, car->currentSteer);
    }
    EXPECT_GT(most, 0.1f) << "a tap is felt";
    EXPECT_LT(most, 0.45f) << "but is not half the lock";
    EXPECT_EQ(car->currentSteer, 0.0f) << "and the wheels are back in the middle";

    hold(1);
    const float toLock = timeUntil(2, [](float s) { return s >= 1.0f; });
    EXPECT_LE(toLock, 0.6f) << "held, the key reaches full lock standing";
    run(0.5f);
    EXPECT_EQ(car->currentSteer, 1.0f) << "and stays there while held";

    hold(0);
    EXPECT_LE(timeUntil(1, [](float s) { return s == 0.0f; }), 0.3f) << "let go, the wheels come back at once";

    hold(1);
    run(1);
    hold(-1);
    EXPECT_LE(timeUntil(2, [](float s) { return s <= -1.0f; }), 0.8f) << "from full right to full left";
    hold(0);
}

INSTANTIATE_TEST_SUITE_P(EachSource, KeySteer, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// At speed the same key turns the wheels more slowly: a bus at town speed is not thrown about by
// a tap, and one at walking pace answers at once.
TEST_F(BusTest, KeySteeringIsQuickerStandingThanAtSpeed) {
    CarController* car = bus("Bus");
    auto lockTime = [&] {
        InputFeed::keyDown("Right");
        float t = 0;
        while (car->currentSteer < 1.0f && t < 3) {
            step();
            t += kStep;
        }
        InputFeed::keyUp("Right");
        run(1);
        return t;
    };
    step();
    const float standing = lockTime();
    TouchDrive::gas = 1;
    ASSERT_TRUE(runUntil(20, [&] { return car->speedKmh() >= 30; }));
    const float atSpeed = lockTime();
    EXPECT_LT(standing, 0.5f);
    EXPECT_GT(atSpeed, standing * 1.3f);
    EXPECT_LT(atSpeed, 1.2f);
}

// The player's sensitivity sets how fast the keys turn the wheels, not how far they go; a value
// out of its range is kept within it.
TEST_F(BusTest, TheSteeringSensitivityQuickensOrGentlesTheKeys) {
    CarController* car = bus("Bus");
    step();
    auto afterHold = [&](float sensitivity) {
        VehicleManager::setSteeringSensitivity(sensitivity);
        InputFeed::keyDown("Right");
        run(0.2f);
        const float s = car->currentSteer;
        InputFeed::keyUp("Right");
        run(1);
        return s;
    };
    const float gentle = afterHold(0.5f), built = afterHold(1.0f), quick = afterHold(1.5f);
    EXPECT_LT(gentle, built);
    EXPECT_LT(built, quick);
    InputFeed::keyDown("Right");
    run(2);
    EXPECT_EQ(car->currentSteer, 1.0f) << "full lock is full lock at any sensitivity";
    InputFeed::keyUp("Right");

    VehicleManager::setSteeringSensitivity(5);
    EXPECT_EQ(VehicleManager::steeringSensitivity(), VehicleManager::kMaxSensitivity);
    VehicleManager::setSteeringSensitivity(0);
    EXPECT_EQ(VehicleManager::steeringSensitivity(), VehicleManager::kMinSensitivity);
    VehicleManager::setSteeringSensitivity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(VehicleManager::steeringSensitivity(), 1.0f);
}

// A stick says how far: the wheels go there (at the wheel's own rate) and stay, with no key
// ramp in between; a key held at the same time wins over it.
TEST_F(BusTest, AStickSteersToWhereItIsPushed) {
    CarController* car = bus("Bus");
    step();
    InputFeed::setAnalogAxis("Horizontal", 0.4f);
    run(0.3f);
    EXPECT_NEAR(car->currentSteer, 0.4f, 1e-4f);
    run(1);
    EXPECT_NEAR(car->currentSteer, 0.4f, 1e-4f);
    InputFeed::keyDown("Left");
    run(1);
    EXPECT_EQ(car->currentSteer, -1.0f);
    InputFeed::keyUp("Left");
    InputFeed::setAnalogAxis("Horizontal", 0.0f);
    run(0.5f);
    EXPECT_EQ(car->currentSteer, 0.0f);
}

}  // namespace
