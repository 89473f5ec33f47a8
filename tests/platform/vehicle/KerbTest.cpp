// Kerbs: a pavement is a low step the bus climbs at walking pace from any angle and comes off
// again, forward or backing up, without a knock and without ever getting stuck; faster, each
// wheel going over it knocks (a thud, a shake, a little speed taken off). A dropped kerb's ramp
// takes it up without either.
#include "support/BusFixture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace tbtest;
using tb::CarController;
using tb::TouchDrive;

namespace {

// The pavement: a strip along X between z = 10 and z = 30, deep enough to hold the whole bus,
// with a kerb on either side.
constexpr float kKerbZ = 10.0f, kFarZ = 30.0f;

struct KerbTest : BusTest {
    void pavement(float height) {
        auto* o = engine.createObject("Pavement");
        o->transform().setPosition({0, height / 2, (kKerbZ + kFarZ) / 2});
        o->AddComponent<tb::BoxCollider>()->setSize({400, height, kFarZ - kKerbZ});
    }
    // A bus standing on the road before the kerb, turned `degrees` from straight at it.
    CarController* busFacing(float degrees) {
        CarController* car = bus("Bus", 0, -2.0f);
        car->transform().setRotation(tb::eulerToQuat({0, degrees, 0}));
        step();
        return car;
    }
    // One step of a driver holding `kmh` (negative: backing up) with the wheel straight.
    void hold(CarController* car, float kmh) {
        const float v = car->speedKmh();
        const bool back = kmh < 0;
        if (back != car->inReverse()) {
            // Stop first, then change direction.
            TouchDrive::gas = 0;
            TouchDrive::brake = 1;
            if (std::abs(v) < 0.5f) {
                if (back) car->ShiftDown();
                else car->ShiftUp();
            }
            step();
            return;
        }
        const float err = std::abs(kmh) - std::abs(v);
        TouchDrive::gas = err > 0 ? std::clamp(err * 0.3f, 0.15f, 1.0f) : 0.0f;
        TouchDrive::brake = err < -1.5f ? 0.3f : 0.0f;
        step();
    }
    // Where the bus's rear and front ends are along Z.
    float rearZ(CarController* car) { return farthest(car, -1); }
    float frontZ(CarController* car) { return farthest(car, 1); }
    float farthest(CarController* car, float sign) {
        float best = -1e9f;
        for (float x : {-1.3f, 1.3f})
            for (float z : {-6.0f, 6.0f}) best = std::max(best, sign * car->transform().transformPoint({x, 0, z}).z);
        return sign * best;
    }
};

struct WalkingCase {
    float height;   // of the kerb, m
    float degrees;  // the bus's heading off straight at the kerb
    bool backOff;   // comes off again backing up the way it came, instead of across
};

struct AtWalkingPace : KerbTest, ::testing::WithParamInterface<WalkingCase> {};

TEST_P(AtWalkingPace, TheBusClimbsTheKerbAndComesOffItWithoutAKnockOrGettingStuck) {
    const WalkingCase c = GetParam();
    pavement(c.height);
    CarController* car = busFacing(c.degrees);
    run(1);
    const float onRoad = car->transform().position().y;
    float stuckFor = 0;
    auto drive = [&](float kmh, const std::function<bool()>& done) {
        for (int i = 0; i < int(60.0f / kStep); ++i) {
            if (done()) return true;
            hold(car, kmh);
            stuckFor = std::abs(car->speedKmh()) < 0.5f && TouchDrive::gas > 0 ? stuckFor + kStep : 0.0f;
            if (stuckFor > 3.0f) return false;
        }
        return done();
    };
    // Onto the pavement: the whole bus over the kerb.
    ASSERT_TRUE(drive(5, [&] { return rearZ(car) > kKerbZ + 0.5f; })) << "stuck at z " << car->transform().position().z;
    EXPECT_NEAR(car->transform().position().y - onRoad, c.height, 0.03f) << "it stands on the pavement";
    if (c.backOff) {
        ASSERT_TRUE(drive(-4, [&] { return frontZ(car) < kKerbZ - 0.5f; }))
            << "stuck backing off at z " << car->transform().position().z;
    } else {
        ASSERT_TRUE(drive(5, [&] { return rearZ(car) > kFarZ + 0.5f; }))
            << "stuck coming off at z " << car->transform().position().z;
    }
    EXPECT_EQ(car->kerbContacts, 8) << "each wheel once up and once down";
    EXPECT_EQ(car->impacts, 0) << "no knock at walking pace";
}

INSTANTIATE_TEST_SUITE_P(Kerbs, AtWalkingPace,
                         ::testing::Values(WalkingCase{0.08f, 0, false}, WalkingCase{0.08f, 45, false},
                                           WalkingCase{0.08f, 70, false}, WalkingCase{0.08f, -30, true},
                                           WalkingCase{0.15f, 0, false}, WalkingCase{0.15f, 60, false},
                                           WalkingCase{0.15f, 20, true}),
                         [](const auto& info) {
                             const WalkingCase& c = info.param;
                             return fmt::format("{}cm_{}deg{}{}", int(std::lround(c.height * 100)),
                                                int(std::abs(c.degrees)), c.degrees < 0 ? "Left" : "",
                                                c.backOff ? "_BackingOff" : "_Across");
                         });

TEST_F(KerbTest, FasterEachAxleGoingOverTheKerbKnocksAndTakesALittleSpeedOff) {
    pavement(0.08f);
    CarController* car = bus("Bus", 0, -60);
    step();
    for (int i = 0; i < int(30.0f / kStep) && car->speedKmh() < 30.0f; ++i) hold(car, 31);
    ASSERT_GE(car->speedKmh(), 30.0f);
    float before = car->speedKmh(), lost = 0;
    int knocks = 0;
    while (rearZ(car) < kFarZ + 1.0f && car->transform().position().z < 80) {
        hold(car, 31);
        if (car->impacts > knocks) {
            knocks = car->impacts;
            lost = std::max(lost, 1.0f - car->speedKmh() / before);
        }
        before = car->speedKmh();
    }
    EXPECT_EQ(car->kerbContacts, 8);
    // Front wheels up, rear up, front down, rear down: 0.4 s apart or more at this speed, bar the
    // front coming down as the rear goes up.
    EXPECT_GE(car->impacts, 3);
    EXPECT_LE(car->impacts, 4);
    EXPECT_GT(car->lastImpact, 0.0f);
    EXPECT_LE(car->lastImpact, 0.5f) << "a kerb knocks more softly than a wall";
    EXPECT_GT(lost, 0.04f) << "a little speed taken off";
    EXPECT_LT(lost, 0.12f);
    EXPECT_GT(car->speedKmh(), 20.0f) << "and it drives on";
}

// A dropped kerb, as at a car park's driveway: a ramp up to the yard's height over a little more
// than a metre of road.
TEST_F(KerbTest, ADroppedKerbTakesTheBusUpWithoutAKnockEvenAtTownSpeed) {
    const float height = 0.1f, length = 1.2f, thick = 0.1f;
    const float a = std::atan2(height, length);
    auto* yard = engine.createObject("Yard");
    yard->transform().setPosition({0, height / 2, 30});
    yard->AddComponent<tb::BoxCollider>()->setSize({400, height, 40});
    auto* ramp = engine.createObject("Ramp");
    ramp->transform().setPosition({0, height / 2 - std::cos(a) * thick / 2, 10 - length / 2 + std::sin(a) * thick / 2});
    ramp->transform().setRotation(tb::eulerToQuat({-glm::degrees(a), 0, 0}));
    ramp->transform().setLocalScale({400, thick, std::hypot(length, height)});
    ramp->AddComponent<tb::BoxCollider>();
    CarController* car = bus("Bus", 0, -60);
    step();
    for (int i = 0; i < int(40.0f / kStep) && rearZ(car) < 14; ++i) hold(car, 40);
    ASSERT_GE(rearZ(car), 14.0f);
    EXPECT_GT(car->speedKmh(), 30.0f);
    EXPECT_EQ(car->kerbContacts, 0);
    EXPECT_EQ(car->impacts, 0);
}

}  // namespace
