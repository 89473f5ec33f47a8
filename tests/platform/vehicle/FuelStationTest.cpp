// Fuel stations: the player's bus fills up while it stands in the zone, the refuelling picture is
// shown while fuel flows, and the bill for the fuel actually delivered is charged when the bus
// leaves, however it leaves.
#include "support/BusFixture.hpp"

#include "platform/core/Log.hpp"
#include "platform/vehicle/FuelStation.hpp"

#include <string>
#include <vector>

using namespace tbtest;
using tb::CarController;
using tb::FuelStation;
using tb::VehicleManager;

namespace {

// Base for the station tests: one trigger zone on the road and two hooks that record what the
// station reports. A test parks a bus outside, moves it into the zone by setting its position,
// steps the engine, and then reads the fuel, `charged` and `picture`.
struct StationTest : BusTest {
    tb::SceneObject* zone = nullptr;
    tb::BoxCollider* zoneCollider = nullptr;
    FuelStation* station = nullptr;
    std::vector<int> charged;
    // Holds one entry per call of the hook, repeats included, so its size tells how often the
    // station reported and its last entry what is shown now.
    std::vector<bool> picture;

    void SetUp() override {
        BusTest::SetUp();
        // Bill checks search the log, so a line left by an earlier test must not satisfy them.
        tb::Log::clear();
        zone = engine.createObject("FuelStation");
        zone->transform().setPosition({0, 1.5f, 60});
        zoneCollider = zone->AddComponent<tb::BoxCollider>();
        zoneCollider->setTrigger(true);
        // Centred on z = 60 and 24 long, the zone spans z = 48 to 72, so a bus at z = 0 is well
        // outside it.
        zoneCollider->setSize({8, 3, 24});
        station = zone->AddComponent<FuelStation>();
        // The hooks are static and capture this fixture, which is why TearDown has to clear them.
        VehicleManager::chargeFuelBill = [this](int cash) { charged.push_back(cash); };
        VehicleManager::showRefuelling = [this](bool on) { picture.push_back(on); };
    }
    void TearDown() override {
        // The hooks reach into this fixture, which is gone by the time its engine ends and the
        // station settles its bill.
        VehicleManager::chargeFuelBill = nullptr;
        VehicleManager::showRefuelling = nullptr;
        BusTest::TearDown();
    }
    // A bus placed by hand (kinematic) with its engine off, so only the station changes its fuel.
    CarController* parkedBus(const char* name, float fuel, float capacity) {
        CarController* car = bus(name, 0, 0, true);
        car->engineRunning = false;
        car->tankCapacity = capacity;
        car->fuelAmount = fuel;
        return car;
    }
    void moveTo(CarController* car, float z) { car->transform().setPosition({0, 1.1f, z}); }
    // Consecutive repeats folded into one.
    static std::vector<bool> folded(const std::vector<bool>& v) {
        std::vector<bool> out;
        // The empty check comes first because back() on an empty vector is undefined. For example,
        // true, true, false gives true, false.
        for (bool b : v)
            if (out.empty() || out.back() != b) out.push_back(b);
        return out;
    }
};

struct BillCase {
    const char* name;
    // Fuel at arrival, tank size, units poured per second, and how long the bus stands in the zone
    // before it is moved out.
    float fuel, capacity, refuelSpeed, seconds;
    float fuelAfter;  // once it has left
    int cash;         // 0: nothing is charged
};

struct Bill : StationTest, ::testing::WithParamInterface<BillCase> {};

TEST_P(Bill, TheBusPaysATenthOfTheFuelItGotWhenItDrivesOut) {
    const BillCase c = GetParam();
    station->refuelSpeed = c.refuelSpeed;
    CarController* car = parkedBus("Bus", c.fuel, c.capacity);
    // One step at z = 0 first, so the stay begins with the move into the zone.
    step();
    moveTo(car, 60);
    run(c.seconds);
    EXPECT_TRUE(charged.empty()) << "nothing is charged while the bus stands at the pump";

    moveTo(car, 0);
    step();
    EXPECT_NEAR(car->fuelAmount, c.fuelAfter, 1e-3f);
    // The braces build a list holding the one amount; a zero bill expects no call of the hook at
    // all, though the log line checked next is still written with 0.
    EXPECT_EQ(charged, c.cash ? std::vector<int>{c.cash} : std::vector<int>{});
    EXPECT_TRUE(tb::Log::contains("FuelBill:" + std::to_string(c.cash)));
    EXPECT_EQ(station->bill(), 0.0f);
    ASSERT_FALSE(picture.empty());
    EXPECT_FALSE(picture.back()) << "the picture goes off when the bus leaves";

    run(1);
    EXPECT_EQ(charged.size(), c.cash ? 1u : 0u) << "billed once";
    EXPECT_NEAR(car->fuelAmount, c.fuelAfter, 1e-3f) << "no fuel outside the zone";
}

INSTANTIATE_TEST_SUITE_P(Stays, Bill,
                         ::testing::Values(BillCase{"HalfTankFilledUp", 50, 100, 20, 5, 100, 5},
                                           BillCase{"EmptyBigTank", 0, 200, 25, 10, 200, 20},
                                           BillCase{"LeftBeforeFull", 10, 100, 20, 2, 50, 4},
                                           BillCase{"BillTruncatedToWholeCash", 90, 100, 20, 0.46f, 99.2f, 0},
                                           BillCase{"FullTankPaysNothing", 100, 100, 20, 5, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationTest, ThePictureShowsWhileFuelFlowsAndGoesOffOnceTheTankIsFull) {
    station->refuelSpeed = 25;
    CarController* car = parkedBus("Bus", 70, 100);
    step();
    moveTo(car, 60);
    step(2);  // the zone hears of the bus after the first step's physics, the pump runs on the next
    EXPECT_TRUE(station->refuelling());
    EXPECT_EQ(picture, std::vector<bool>{true});
    run(3);
    EXPECT_FALSE(station->refuelling());
    EXPECT_EQ(folded(picture), (std::vector<bool>{true, false}));
    const size_t shown = picture.size();
    EXPECT_EQ(shown, 61u) << "60 steps pour 30 units, then one step reports full";
    run(1);
    EXPECT_EQ(picture.size(), shown) << "a full tank is not reported again on every step";

    // Fuel burnt at the pump flows in again.
    car->fuelAmount = 99;
    // The bus never left the zone, so one step is enough to restart the flow, with no new entry
    // needed.
    step();
    EXPECT_TRUE(picture.back());
}

enum class Leave { DriveOut, ZoneDeactivated, ZoneColliderDisabled, StationDestroyed, BusDeactivated };

struct LeaveCase {
    const char* name;
    Leave how;
};

struct LeaveBy : StationTest, ::testing::WithParamInterface<LeaveCase> {};

// Each way of ending the stay starts from the same state: 20 units delivered, 40 to 60, for a bill
// of 2.
TEST_P(LeaveBy, HoweverThePairEndsTheBillIsChargedOnce) {
    station->refuelSpeed = 20;
    CarController* car = parkedBus("Bus", 40, 100);
    step();
    moveTo(car, 60);
    run(1.02f);  // 50 steps of pouring after the zone heard of the bus
    ASSERT_NEAR(car->fuelAmount, 60, 1e-3f);
    switch (GetParam().how) {
        case Leave::DriveOut: moveTo(car, 0); break;
        case Leave::ZoneDeactivated: zone->SetActive(false); break;
        case Leave::ZoneColliderDisabled: zoneCollider->setEnabled(false); break;
        // The station goes with its zone, so the checks after the switch use only the car and the
        // recorded charges.
        case Leave::StationDestroyed: engine.destroy(zone); break;
        case Leave::BusDeactivated: car->object()->SetActive(false); break;
    }
    run(1);
    EXPECT_EQ(charged, std::vector<int>{2});
    // The tolerance leaves room for one last pour of 0.4 units when the bus drives out; the bill
    // is then 2.04, still 2 in whole cash.
    EXPECT_NEAR(car->fuelAmount, 60, 0.5f) << "no more fuel once the pair has ended";
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveBy,
                         ::testing::Values(LeaveCase{"DriveOut", Leave::DriveOut},
                                           LeaveCase{"ZoneDeactivated", Leave::ZoneDeactivated},
                                           LeaveCase{"ZoneColliderDisabled", Leave::ZoneColliderDisabled},
                                           LeaveCase{"StationDestroyed", Leave::StationDestroyed},
                                           LeaveCase{"BusDeactivated", Leave::BusDeactivated}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationTest, EachVisitIsBilledOnItsOwn) {
    station->refuelSpeed = 20;
    CarController* car = parkedBus("Bus", 0, 100);
    step();
    for (int visit = 0; visit < 2; ++visit) {
        moveTo(car, 60);
        // 75 steps of 0.4 units, counting the one after the bus moves out, make 30 units and a
        // bill of 3 per visit. A bill carried over would make the second charge 6.
        run(1.5f);
        moveTo(car, 0);
        step();
    }
    EXPECT_EQ(charged, (std::vector<int>{3, 3}));
    EXPECT_NEAR(car->fuelAmount, 60, 1e-3f);
}

TEST_F(StationTest, OnlyThePlayersBusIsServed) {
    station->refuelSpeed = 20;
    CarController* player = parkedBus("Player", 10, 100);
    CarController* other = parkedBus("Other", 10, 100);
    // The flag is the difference under test: this bus stands in the zone with room in its tank and
    // still gets nothing.
    other->playerVehicle = false;
    other->transform().setPosition({0, 1.1f, 60});
    run(2);
    EXPECT_EQ(other->fuelAmount, 10.0f) << "a vehicle the player does not drive gets nothing";
    EXPECT_EQ(player->fuelAmount, 10.0f) << "the player's bus is not at the pump";
    other->transform().setPosition({0, 1.1f, 0});
    step();
    EXPECT_TRUE(charged.empty());
    // Not even a "picture off" report is expected for a vehicle that is not served.
    EXPECT_TRUE(picture.empty());
}

}  // namespace
