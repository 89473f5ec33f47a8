// The car controller as the game drives it: the gear lever into and out of reverse, fuel burnt
// with engine load until an empty tank stops the engine, the can-control flag, which vehicle
// takes the player's inputs, and the engine sound following the engine.
#include "support/BusFixture.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace tbtest;
using tb::CarController;
using tb::TouchDrive;
using tb::VehicleManager;

namespace {

// ---- gears

struct LeverCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* moves;       // U shift up, D shift down
    // One entry per move. Reverse is -1 and comes directly below first gear; there is no 0 in
    // between.
    std::vector<int> gears;  // the gear after each move
};

// The bool says whether the bus is stepped once before the lever moves. Combined with the table,
// each move sequence runs both ways.
struct Lever : BusTest, ::testing::WithParamInterface<std::tuple<LeverCase, bool>> {};

// The same lever whether the wheel model already exists or the bus has not stepped yet.
TEST_P(Lever, ShiftsThroughTheGearsIntoAndOutOfReverse) {
    const auto& [c, built] = GetParam();
    CarController* car = bus("Bus");
    // With the automatic gearbox off, only the lever changes gear, so the recorded sequence is
    // purely that of the moves.
    car->automaticGearbox = false;
    if (built) {
        // The wheel model exists only after a step; without this the shifts act on the controller
        // alone.
        step();
        ASSERT_NE(car->dynamics(), nullptr);
    }
    // The expected lists assume a start in first and four forward gears. If the test bus changed,
    // this stops the test before the lists give a confusing mismatch.
    ASSERT_EQ(car->gear(), 1);
    ASSERT_EQ(car->forwardGearCount(), 4);
    std::vector<int> seen;
    for (const char* m = c.moves; *m; ++m) {
        if (*m == 'U') car->ShiftUp();
        else car->ShiftDown();
        // Recorded after every move, since a wrong gear halfway could be hidden by a correct last
        // one.
        seen.push_back(car->gear());
    }
    EXPECT_EQ(seen, c.gears);
    EXPECT_EQ(car->currentGear, car->gear()) << "the readout follows the lever";
    // For a bus that has not stepped yet, this is where the wheel model is built, and it must take
    // over the chosen gear and not start in its own.
    step();
    EXPECT_EQ(car->gear(), c.gears.back()) << "the wheel model keeps the gear it was given";
}

// The sequences touch both ends: a second shift down in reverse stays at -1, and a fourth shift up
// stays at 4.
const LeverCase kLever[] = {
    {"DownFromFirstIsReverse", "D", {-1}},
    {"UpFromReverseIsFirst", "DU", {-1, 1}},
    {"DownInReverseStaysInReverse", "DD", {-1, -1}},
    {"UpToTheTopAndNoFurther", "UUUU", {2, 3, 4, 4}},
    {"DownFromTheTopToReverse", "UUUDDDD", {2, 3, 4, 3, 2, 1, -1}},
};

INSTANTIATE_TEST_SUITE_P(Gears, Lever, ::testing::Combine(::testing::ValuesIn(kLever), ::testing::Bool()),
                         [](const auto& info) {
                             // Gives readable names such as
                             // DownInReverseStaysInReverse_BeforeFirstStep in place of running
                             // numbers.
                             return std::string(std::get<0>(info.param).name) +
                                 (std::get<1>(info.param) ? "_Driving" : "_BeforeFirstStep");
                         });

TEST_F(BusTest, InReverseTheGasBacksTheBusUpAndShiftingUpDrivesItForwardAgain) {
    CarController* car = bus("Bus");
    step();
    car->ShiftDown();
    ASSERT_TRUE(car->inReverse());
    // The touch inputs are static and stay as set until changed, so the gas is held through the
    // runs that follow.
    TouchDrive::gas = 1;
    run(6);
    const float back = car->speedKmh();
    // Speed is signed, so backing up reads below zero and the two limits bracket it between 8 and
    // 16.5 km/h backwards.
    EXPECT_LT(back, -8.0f) << "backing up";
    EXPECT_GT(back, -16.5f) << "reverse is limited to about 15 km/h";
    // The bus faces +Z, so reversing has to lower its z. This checks real movement and not just
    // the speed reading.
    EXPECT_LT(car->transform().position().z, -5.0f);

    TouchDrive::gas = 0;
    TouchDrive::brake = 1;
    // Brings the bus to a stand before the shift, so the forward speed checked later comes from
    // driving in first gear.
    ASSERT_TRUE(runUntil(5, [&] { return std::abs(car->forwardSpeed()) < 0.1f; }));
    TouchDrive::brake = 0;
    car->ShiftUp();
    EXPECT_EQ(car->gear(), 1);
    TouchDrive::gas = 1;
    run(4);
    EXPECT_GT(car->speedKmh(), 10.0f) << "forward again out of reverse";
}

// ---- fuel and engine braking

// Off the gas in gear the bus slows from town speed to walking pace in a few seconds, so a
// driver can lift off before a turn instead of braking hard.
TEST_F(BusTest, CoastingFromThirtyToTenTakesThreeToFiveSeconds) {
    CarController* car = bus("Bus");
    step();
    TouchDrive::gas = 1;
    // Speeds up slightly past 30 so that the measured stretch begins with the bus already
    // coasting. The step limit keeps a bus that cannot reach the speed from looping for ever.
    for (int i = 0; i < 60 * 30 && car->speedKmh() < 30.5f; ++i) step();
    ASSERT_GE(car->speedKmh(), 30.5f);
    TouchDrive::gas = 0;
    while (car->speedKmh() > 30.0f) step();
    // Counting starts once the speed has dropped to 30, which leaves out the time spent above it.
    int steps = 0;
    while (car->speedKmh() > 10.0f && steps < 60 * 30) {
        step();
        ++steps;
    }
    const float seconds = steps * kStep;
    EXPECT_GE(seconds, 3.0f);
    EXPECT_LE(seconds, 5.0f);
}

// Burns fuel for the same four seconds twice, first without gas and then with it, and compares the
// two amounts.
TEST_F(BusTest, FuelUseGrowsWithEngineLoad) {
    CarController* car = bus("Bus");
    car->fuelConsumptionRate = 2.0f;
    step();
    float before = car->fuelAmount;
    run(4);
    const float idling = before - car->fuelAmount;
    EXPECT_GT(idling, 0.0f) << "an idling engine still burns a little";

    TouchDrive::gas = 1;
    // The starting amount is read again, so the fuel burnt while idling is not counted twice.
    before = car->fuelAmount;
    run(4);
    const float pulling = before - car->fuelAmount;
    EXPECT_GT(pulling, 4.0f * idling);
    // The rate is fuel per second at full load: 2 * 4 s = 8 at most, with a little room for float
    // rounding over many steps.
    EXPECT_LE(pulling, 2.0f * 4.0f + 1e-3f) << "never more than the rate at full load";
}

// Standing with the engine on costs little; a paused game (time scale 0) costs nothing, however
// long the pause and whatever the player holds.
TEST_F(BusTest, IdlingBurnsLittleAndAPausedGameNothing) {
    CarController* car = bus("Bus");
    car->fuelConsumptionRate = 1.0f;
    step();
    float before = car->fuelAmount;
    run(60);
    EXPECT_GT(before - car->fuelAmount, 0.0f);
    // At a rate of 1, a minute at full load would burn 60, so the limit for idling is 3.6.
    EXPECT_LE(before - car->fuelAmount, 0.06f * 60.0f) << "idling a minute burns at most 6% of a minute at full load";
    EXPECT_TRUE(car->engineRunning);

    TouchDrive::gas = 1;
    // The gas is already held when time stops, so both the engine running and the player's input
    // could wrongly burn fuel here.
    engine.time().timeScale = 0;
    before = car->fuelAmount;
    run(30);
    // Exact comparison on purpose: even a tiny loss per step would add up over a long pause.
    EXPECT_EQ(car->fuelAmount, before) << "paused";
    engine.time().timeScale = 1;
    run(1);
    EXPECT_LT(car->fuelAmount, before) << "and it burns again once the game runs";
}

TEST_F(BusTest, AnEmptyTankStopsTheEngineAndTheGaugeKeepsHearingOfIt) {
    CarController* car = bus("Bus");
    car->tankCapacity = 80;
    // Half a unit at a rate of 1 per second lasts at least 0.5 s, which is 25 steps, so more than
    // 20 gauge readings are due before the engine stops.
    car->fuelAmount = 0.5f;
    car->fuelConsumptionRate = 1.0f;
    std::vector<std::pair<float, float>> gauge;
    VehicleManager::showFuel = [&](float amount, float capacity) { gauge.emplace_back(amount, capacity); };
    TouchDrive::gas = 1;

    ASSERT_TRUE(runUntil(5, [&] { return !car->engineRunning; }));
    // Exactly zero: the last step may need more than is left, and the amount must not go negative.
    EXPECT_EQ(car->fuelAmount, 0.0f);
    ASSERT_GT(gauge.size(), 20u) << "the gauge hears of every step that burns fuel";
    // Readings may repeat but must not rise, since nothing refuels the bus in this phase.
    for (size_t i = 1; i < gauge.size(); ++i) ASSERT_LE(gauge[i].first, gauge[i - 1].first);
    EXPECT_EQ(gauge.back(), std::make_pair(0.0f, 80.0f));

    // Without an engine the gas does nothing: the bus only slows down.
    const float speedAtStop = car->forwardSpeed();
    // Drops the earlier readings so that only those from the empty tank are counted.
    gauge.clear();
    run(2);
    EXPECT_LT(car->forwardSpeed(), speedAtStop);
    EXPECT_EQ(car->engineLoad(), 0.0f);
    // Two seconds at 50 steps per second. The gauge is told even though the amount no longer
    // changes.
    EXPECT_EQ(gauge.size(), 100u) << "an empty tank is reported on every step";

    // Turning the key on an empty tank: it dies again at once.
    car->StartEngine();
    step();
    EXPECT_FALSE(car->engineRunning);

    // With fuel it runs and pulls again.
    car->StartEngine();
    // The engine is started while the tank is still empty and fuelled before the next step. The
    // fuel check happens in the step, so the engine survives.
    car->SetFuel(car->tankCapacity);
    TouchDrive::brake = 1;
    TouchDrive::gas = 0;
    // The bus is still rolling from before, so it is braked to a stand first. The speed at the end
    // then proves that the engine pulls.
    ASSERT_TRUE(runUntil(10, [&] { return std::abs(car->forwardSpeed()) < 0.1f; }));
    TouchDrive::brake = 0;
    TouchDrive::gas = 1;
    run(3);
    EXPECT_TRUE(car->engineRunning);
    EXPECT_GT(car->speedKmh(), 8.0f);
}

TEST_F(BusTest, FuelIsKeptWithinTheTank) {
    CarController* car = bus("Bus");
    car->tankCapacity = 60;
    car->SetFuel(75);
    EXPECT_EQ(car->fuelAmount, 60.0f);
    car->SetFuel(-3);
    EXPECT_EQ(car->fuelAmount, 0.0f);
    car->SetFuel(50);
    // 50 + 25 would exceed the 60 that fit, so the call returns 10, the amount really added, which
    // a caller can use to charge for it.
    EXPECT_EQ(car->addFuel(25), 10.0f) << "only what fits goes in";
    EXPECT_EQ(car->fuelAmount, 60.0f);
    // A full tank takes nothing and reports 0.
    EXPECT_EQ(car->addFuel(5), 0.0f);
}

// ---- control

TEST_F(BusTest, WithCanControlClearedInputsAreIgnoredAndTheBusRollsToAStop) {
    CarController* car = bus("Bus");
    TouchDrive::gas = 1;
    ASSERT_TRUE(runUntil(20, [&] { return car->speedKmh() >= 30; }));
    // The heading just before control is taken away, kept to show afterwards that the held
    // steering had no effect.
    const tb::Vec3 nose = car->transform().forward();

    car->SetCanControl(false);
    TouchDrive::steer = 1;  // full lock and full gas, both held
    // Scripted input is set as well as the touch input, so the flag has to block both sources.
    VehicleManager::setScriptedInput(1, -1, 0);
    // No brake is applied, so the bus has to lose its speed by itself; hence the long limit of 90
    // seconds.
    const bool stopped = runUntil(90, [&] { return std::abs(car->forwardSpeed()) < 0.05f; });
    EXPECT_TRUE(stopped);
    // Checks the input after the flag was applied. The touch values themselves are still held.
    EXPECT_EQ(car->appliedInput().throttle, 0.0f);
    EXPECT_EQ(car->appliedInput().steer, 0.0f);
    run(2);
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.05f) << "and stays stopped";
    // The dot product of two unit vectors is the cosine of the angle between them; 0.9998 allows a
    // turn of about 1.1 degrees.
    EXPECT_GT(glm::dot(car->transform().forward(), nose), 0.9998f) << "no steering reached the wheels";

    car->SetCanControl(true);
    run(2);
    // The inputs were not released in between, so giving control back is enough to make the bus
    // move. Either direction counts.
    EXPECT_GT(std::abs(car->forwardSpeed()), 1.0f) << "control back: the held inputs drive again";
}

TEST_F(BusTest, OnlyTheActivePlayerVehicleTakesThePlayersInputs) {
    CarController* first = bus("First", -10);
    CarController* second = bus("Second", 10);
    CarController* parked = bus("Parked", 30);
    // This bus was created last, so without clearing the flag it would be expected to become the
    // active one.
    parked->playerVehicle = false;
    step();
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), second) << "the player vehicle enabled last";
    EXPECT_TRUE(second->activePlayerVehicle);
    // The flag on each controller has to agree with the manager's choice, so it must be cleared on
    // the bus that lost the role.
    EXPECT_FALSE(first->activePlayerVehicle);

    TouchDrive::gas = 1;
    run(3);
    EXPECT_GT(second->speedKmh(), 5.0f);
    EXPECT_LT(std::abs(first->speedKmh()), 0.5f);
    EXPECT_LT(std::abs(parked->speedKmh()), 0.5f);

    second->object()->SetActive(false);
    // Checked before any further step: the hand-over happens as soon as the active vehicle is
    // switched off.
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), first) << "back to the one still enabled";
    run(3);
    EXPECT_GT(first->speedKmh(), 5.0f);
    // Disabling just the component has to count the same as deactivating the whole object. The
    // parked bus is still enabled but is not chosen.
    first->setEnabled(false);
    EXPECT_EQ(VehicleManager::activePlayerVehicle(), nullptr) << "a non-player vehicle never is";
}

// ---- the game holding and placing the bus

TEST_F(BusTest, AFrozenBusStaysPutUnderFullGasAndDrivesOnceReleased) {
    CarController* car = bus("Bus");
    TouchDrive::gas = 1;
    ASSERT_TRUE(runUntil(20, [&] { return car->speedKmh() >= 20; }));
    TouchDrive::gas = 0;
    TouchDrive::brake = 1;
    // The bus stands still before it is held, as at a stop, so any later movement comes from the
    // gas.
    ASSERT_TRUE(runUntil(10, [&] { return std::abs(car->forwardSpeed()) < 0.05f; }));
    TouchDrive::brake = 0;

    car->body()->SetKinematic(true);  // the bus stop holds the bus
    step();
    // Read after one held step, so settling during that step is not mistaken for drift.
    const tb::Vec3 held = car->transform().position();
    TouchDrive::gas = 1;
    run(3);
    // Exact equality: a held bus must not creep at all, even with the engine pulling for three
    // seconds.
    EXPECT_EQ(car->transform().position(), held);
    // The speed must remain a usable number while the body is held, since a NaN here would spread
    // into later steps.
    EXPECT_TRUE(std::isfinite(car->forwardSpeed()));

    car->body()->SetKinematic(false);  // doors closed: released
    run(4);
    EXPECT_GT(car->speedKmh(), 8.0f);
    EXPECT_GT(car->transform().position().z, held.z + 5.0f);
    // A height change would show that force had built up during the hold and threw the bus up on
    // release.
    EXPECT_LT(std::abs(car->transform().position().y - held.y), 0.3f) << "still on its wheels";
}

TEST_F(BusTest, PlacingTheBusStopsItAndItDrivesOffTheNewWay) {
    CarController* car = bus("Bus");
    TouchDrive::gas = 1;
    ASSERT_TRUE(runUntil(20, [&] { return car->speedKmh() >= 30; }));
    TouchDrive::gas = 0;

    // A level's spawn point: 100 m east, facing east (+X).
    car->transform().setPosition({100, 1.1f, 0});
    // A yaw of 90 degrees turns the nose from +Z to +X.
    car->transform().setEulerAngles({0, 90, 0});
    step();
    // The bus was doing at least 30 km/h when it was moved, so a near-zero speed after one step
    // shows that the motion was dropped and not just turned.
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.3f) << "placing clears the speed it had";
    EXPECT_NEAR(car->transform().position().x, 100.0f, 0.1f);

    TouchDrive::gas = 1;
    run(4);
    const tb::Vec3 p = car->transform().position();
    EXPECT_GT(p.x, 105.0f) << "drives off along its new heading";
    // Any speed left from the old heading would carry the bus along z, so staying within a metre
    // of the line shows that none remained.
    EXPECT_LT(std::abs(p.z), 1.0f);
}

// ---- engine sound

TEST_F(BusTest, TheEngineSoundRisesWithTheEngineAndFollowsItsSettings) {
    CarController* car = bus("Bus");
    tb::SceneObject* holder = car->object()->findChild("All Audio Sources/Engine");
    ASSERT_NE(holder, nullptr) << "the controller makes its own engine source";
    ASSERT_EQ(car->engineSound, holder->GetComponent<tb::AudioSource>());
    // In order: idle volume, lowest and highest pitch, then lowest and highest volume while
    // pulling. The checks below rely on these values.
    car->SetEngineSound(0.3f, 0.8f, 1.5f, 0.5f, 0.9f);
    run(1);
    EXPECT_FLOAT_EQ(car->engineSound->volume, 0.3f) << "idling: the idle volume";
    const float idlePitch = car->engineSound->pitch;
    EXPECT_GE(idlePitch, 0.8f);
    // An idling engine turns slowly, so the pitch should sit near the low end of its 0.8 to 1.5
    // range.
    EXPECT_LT(idlePitch, 1.0f);

    TouchDrive::gas = 1;
    run(8);
    EXPECT_GT(car->engineSound->pitch, idlePitch);
    EXPECT_LE(car->engineSound->pitch, 1.5f);
    // Under load the volume leaves the idle value of 0.3 and moves within its own range of 0.5 to
    // 0.9.
    EXPECT_GT(car->engineSound->volume, 0.5f);
    EXPECT_LE(car->engineSound->volume, 0.9f);

    // The effects switch: every setting to one value.
    car->SetAllEngineSound(0.0f);
    run(0.1f);
    EXPECT_EQ(car->engineSound->volume, 0.0f);
    // The pitch goes to zero too, because the single value replaces the pitch limits as well as
    // the volumes.
    EXPECT_EQ(car->engineSound->pitch, 0.0f);
    car->StopEngine();
    run(0.1f);
    // A silent source can still be playing, so stopping the engine has to stop the source itself.
    EXPECT_FALSE(car->engineSound->isPlaying());
}

// Scenes and listeners reach the controller by these strings, so renaming a member without keeping
// its registered name would break them with no compile error. No bus or engine is needed for the
// lookup.
TEST(CarControllerRegistry, TheGamesNamesReachTheController) {
    const auto& registry = tb::TypeRegistry::get();
    const auto* info = registry.find("CarController");
    ASSERT_NE(info, nullptr);
    for (const char* f : {"canControl", "fuelAmount", "tankCapacity", "fuelConsumptionRate", "idleEngineSoundVolume",
                          "minEngineSoundPitch", "maxEngineSoundPitch", "minEngineSoundVolume", "maxEngineSoundVolume",
                          "engineRunning", "activePlayerVehicle", "currentGear"})
        EXPECT_NE(registry.findField(*info, f), nullptr) << f;
    for (const char* op : {"StartEngine", "ShiftUp", "ShiftDown", "SetCanControl", "SetFuelConsumptionRate"})
        EXPECT_NE(registry.findOperation(*info, op), nullptr) << op;
}

}  // namespace
