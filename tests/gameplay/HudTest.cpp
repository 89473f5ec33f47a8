// The HUD: the level clock, pause and the settings panel against the game time scale, the fuel
// gauge's thresholds and refuelling.
#include "support/DrivingSceneFixture.hpp"

#include <algorithm>

#include "platform/anim/Animator.hpp"
#include "platform/vehicle/DrivingCamera.hpp"

using namespace tbtest;

namespace {

// Drives the HUD inside a loaded parking scene and reads the results back from its panels, its
// gauge and the shared engine state. A test loads level 0 or 1, lets time pass with step or
// seconds, calls a HUD method or moves the bus, then checks what is shown. seconds counts real
// time, so the game time scale decides how far the level clock moves. Time scale, volume and the
// VehicleManager hooks are reached through static calls, so the HUD, the bus and the test all act
// on the same values. The later fixtures build on this one for fuel amounts and for the driving
// buttons.
struct Hud : DrivingScene {
    bool animating(const char* path) const { return obj(path)->GetComponent<tb::Animator>()->enabled(); }
};

TEST_F(Hud, StartsWithAnEmptyParkingGaugeAndTheDrivingVolume) {
    loadParking(0);
    EXPECT_TRUE(shown("HUD/Gauge"));
    EXPECT_EQ(gauge(), 0);
    step();
    EXPECT_EQ(store.GetInt("OnCompleteLevel", -1), 0);
    EXPECT_EQ(tb::AudioListener::volume(), 0.2f);
}

TEST_F(Hud, TheClockCountsWholeGameSecondsAndStandsStillWhilePausedOrInTheBay) {
    loadParking(1);
    // Only finished seconds count: 3.5 s leaves the clock at 3, with half a second already under
    // way for the next check.
    seconds(3.5f);
    EXPECT_EQ(hud().count, 3);

    tb::Time::setTimeScale(0.5f);
    // 3.5 + 2.0 × 0.5 = 4.5 game seconds, so the count reads 4.
    seconds(2.0f);
    EXPECT_EQ(hud().count, 4) << "two real seconds at half speed are one game second";
    tb::Time::setTimeScale(1);

    hud().PauseGame();
    seconds(5);
    EXPECT_EQ(hud().count, 4) << "paused";
    // The scale is set back directly rather than through a resume button. The clock stood at 4.5
    // through the pause, so one more second makes 5.5 and the count 5.
    tb::Time::setTimeScale(1);
    seconds(1.0f);
    EXPECT_EQ(hud().count, 5);

    moveBus({-30, 0, 0});  // into the bay
    // From 5.5 the running second ends at 6. A clock that ignored the bay would have reached 11 by
    // now.
    seconds(6);
    EXPECT_EQ(hud().count, 6) << "the second already under way ends, then the clock stops for good";
}

TEST_F(Hud, PausingSavesTheTimeScaleStopsTheGameAndShowsThePausePanelAtOnceWithoutAnAdManager) {
    loadParking(0);
    step();
    // A scale other than 1 shows that the pause saves the running speed and not a default.
    tb::Time::setTimeScale(0.75f);
    hud().PauseGame();
    EXPECT_TRUE(hud().pusecheck);
    EXPECT_TRUE(hud().isPause);
    EXPECT_EQ(Playerprefz::CurrentTimeScale, 0.75f);
    EXPECT_EQ(tb::Time::timeScale(), 0);
    EXPECT_EQ(tb::AudioListener::volume(), 0);
    EXPECT_FALSE(shown("HUD/GameplayUI"));
    EXPECT_TRUE(shown("HUD/Pause"));
}

TEST_F(Hud, TheSettingsPanelOpensAfterTwoGameSecondsAndResumingRestoresTheTimeScale) {
    loadParking(0);
    step();
    tb::Time::setTimeScale(0.5f);
    // The scale stays at 0.5 during the loading phase. The two-second wait runs on game time, so
    // stopping the game here already would keep the wait from ending.
    hud().Setting_fun();
    EXPECT_TRUE(shown("HUD/Loading"));
    EXPECT_FALSE(shown("HUD/GameplayUI"));
    seconds(3.9f);  // 1.95 game seconds at half speed
    EXPECT_TRUE(shown("HUD/Loading"));
    EXPECT_FALSE(shown("HUD/Settings"));
    EXPECT_EQ(tb::Time::timeScale(), 0.5f);
    // 4.1 real seconds are 2.05 game seconds, just past the wait; only now does the scale drop to
    // 0.
    seconds(0.2f);
    EXPECT_FALSE(shown("HUD/Loading"));
    EXPECT_TRUE(shown("HUD/Settings"));
    EXPECT_EQ(tb::Time::timeScale(), 0);

    const float clock = hud().count;
    seconds(3);
    EXPECT_EQ(hud().count, clock) << "no clock while the settings are open";

    hud().RESUME_BTN_panel();
    EXPECT_FALSE(shown("HUD/Settings"));
    EXPECT_TRUE(shown("HUD/GameplayUI"));
    EXPECT_EQ(tb::Time::timeScale(), 0.5f) << "back to the speed the game had before";
}

// One fuel report against a tank of 200 and the HUD state expected after it. A false in red means
// the bar was not turned red, which also covers a bar whose colour was left alone.
struct FuelCase {
    const char* name;
    float amount;
    bool warning;       // icon_Refilling shown
    bool red;           // gauge turned red
    bool iconAnimated;  // FuelIcon's animator runs
    bool ended;         // the fuel-ended panel
};
// Each case runs on its own fixture with a freshly loaded scene, so no colour or panel carries
// over from the case before.
struct FuelGauge : Hud, ::testing::WithParamInterface<FuelCase> {};

// From a full, green gauge with the warning on, so "left as it was" is visible.
TEST_P(FuelGauge, ThresholdsAreAbsoluteAmounts) {
    const FuelCase c = GetParam();
    loadParking(0);
    auto* bar = hud().IMG_RefillBar;
    bar->color = tb::Color::green();
    obj("HUD/Refilling")->SetActive(true);
    obj("HUD/FuelIcon")->GetComponent<tb::Animator>()->setEnabled(true);

    // The same tank size serves every case. The limit of 30 is an amount and not a share: it is
    // 15% of this tank but would be 30% of a tank of 100.
    hud().ShowFuel(c.amount, 200);
    // The fill is a share of the tank kept within 0 and 1: 120 of 200 gives 0.6, while -1 gives 0
    // and not -0.005.
    EXPECT_FLOAT_EQ(bar->fillAmount, std::clamp(c.amount / 200, 0.0f, 1.0f));
    EXPECT_EQ(shown("HUD/Refilling"), c.warning);
    EXPECT_EQ(bar->color == tb::Color::red(), c.red);
    EXPECT_EQ(animating("HUD/FuelIcon"), c.iconAnimated);
    EXPECT_EQ(shown("HUD/FuelEnded"), c.ended);
}

// The cases sit on both sides of each limit. Above 30 the warning and the icon's animation go off;
// exactly 30 touches neither, so both stay on from the setup. Between 0.5 and 30 the bar turns
// red. At 0.5 or less the fuel-ended panel comes up and the colour is not touched, so the bar is
// still green here.
INSTANTIATE_TEST_SUITE_P(Hud, FuelGauge,
                         ::testing::Values(FuelCase{"Plenty", 120, false, false, false, false},
                                           FuelCase{"JustAboveLow", 30.01f, false, false, false, false},
                                           FuelCase{"ExactlyLowChangesNothing", 30, true, false, true, false},
                                           FuelCase{"Low", 29.5f, true, true, true, false},
                                           FuelCase{"AlmostEmpty", 0.51f, true, true, true, false},
                                           FuelCase{"Empty", 0.5f, true, false, true, true},
                                           FuelCase{"BelowZero", -1, true, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hud, TheGaugeStaysRedAfterAStationRefillUntilRefillFuel) {
    loadParking(0);
    auto* bar = hud().IMG_RefillBar;
    // 10 lies under the limit of 30 and turns the bar red; the next report, 0.2, lies under 0.5
    // and adds the fuel-ended panel.
    hud().ShowFuel(10, 100);
    hud().ShowFuel(0.2f, 100);
    EXPECT_TRUE(shown("HUD/FuelEnded"));
    hud().ShowRefillingIMG(true);
    EXPECT_TRUE(shown("HUD/Refilling"));
    EXPECT_TRUE(animating("HUD/FuelBar"));
    hud().ShowFuel(80, 100);  // the station filled the tank
    // The refilling flag drives the warning and the FuelBar animator together. The bar's colour
    // does not depend on it, and a report of 80 does not reset it either.
    hud().ShowRefillingIMG(false);
    EXPECT_FALSE(shown("HUD/Refilling"));
    EXPECT_FALSE(animating("HUD/FuelBar"));
    EXPECT_EQ(bar->color, tb::Color::red());

    // RefillFuel undoes in one call what the low reports built up: colour, fill, fuel-ended panel,
    // warning and icon animation.
    hud().RefillFuel();
    EXPECT_EQ(bar->color, tb::Color::green());
    EXPECT_EQ(bar->fillAmount, 1);
    EXPECT_FALSE(shown("HUD/FuelEnded"));
    EXPECT_FALSE(shown("HUD/Refilling"));
    EXPECT_FALSE(animating("HUD/FuelIcon"));
}

TEST_F(Hud, AnEmptyTankInTheBayLeavesTheResultUncovered) {
    // Ran dry on the way and coasted into the bay: the panel shown on the road goes, and later
    // reports of the empty tank bring it back no more.
    loadParking(0);
    hud().ShowFuel(0, 100);
    ASSERT_TRUE(shown("HUD/FuelEnded"));
    // Setting the flag by hand stands for the arrival in the bay, so no driving or settling is
    // needed.
    trigger()._Complete = true;
    for (int step = 0; step < 3; ++step) hud().ShowFuel(0, 100);
    // RefillFuel was not called, so ShowFuel itself must have taken the panel down once the level
    // was flagged complete.
    EXPECT_FALSE(shown("HUD/FuelEnded"));
    EXPECT_EQ(hud().IMG_RefillBar->fillAmount, 0) << "the gauge still shows the empty tank";
}

// The tank ran dry short of the bay and the bus came to stand in it under the fuel-ended panel:
// it has not parked. The clock runs on, the gauge stays empty, no completion comes; once the
// player has fuel again the bus arrives in the bay and the level ends as usual.
TEST_F(Hud, NoBayCompletesTheLevelWhileTheFuelEndedPanelStands) {
    loadParking(1);
    // Control is granted first, so that losing it to the empty tank can be seen.
    car().SetCanControl(true);
    hud().ShowFuel(0.2f, 200);
    ASSERT_TRUE(shown("HUD/FuelEnded"));
    EXPECT_FALSE(car().canControl) << "the player no longer drives an empty bus";
    moveBus(obj("ParkingMode/Levels/Level1/Bay1")->transform().position());
    // Eight seconds exceed the 2 s of settling and the 3 s of hold together, so a bay that
    // accepted the bus would have completed the level by now.
    seconds(8);
    EXPECT_FALSE(trigger()._Complete);
    EXPECT_FALSE(trigger().CallOnce);
    EXPECT_EQ(gauge(), 0);
    EXPECT_FALSE(shown("HUD/Status"));
    EXPECT_FALSE(shown("HUD/Complete"));
    EXPECT_TRUE(shown("HUD/FuelEnded"));
    EXPECT_GE(hud().count, 7) << "the level clock runs on";

    hud().RefillFuel();
    EXPECT_TRUE(car().canControl) << "the bus is the player's again";
    // The bus has not moved since it ran dry. One step is enough, so the arrival must not depend
    // on entering the bay anew.
    step();
    EXPECT_TRUE(trigger()._Complete) << "the bus arrives in the bay it stands in";
    // 2 s of settling, 3 s of hold and a small margin; the 2.1 s that follow cover the status
    // banner before the result.
    seconds(2 + 3 + 0.1f);
    EXPECT_TRUE(trigger().CallOnce);
    seconds(2.1f);
    EXPECT_TRUE(shown("HUD/Complete"));
}

// A finished level burns no more fuel while its result shows; the next level played in the same
// scene burns it at the level's rate again.
TEST_F(Hud, AFinishedLevelBurnsNoMoreFuel) {
    loadParking(1);
    car().StartEngine();
    const float atStart = car().fuelAmount;
    seconds(1);
    // Proves that fuel is burnt at all; without it the equality after the level would also hold
    // for a bus that never used any.
    EXPECT_LT(car().fuelAmount, atStart) << "an idling engine burns a little";
    moveBus(obj("ParkingMode/Levels/Level1/Bay1")->transform().position());
    stepUntil([&] { return trigger().CallOnce; });
    ASSERT_TRUE(trigger().CallOnce);
    // Read only after completion, because the engine may still burn fuel while the bus settles and
    // is held.
    const float parked = car().fuelAmount;
    seconds(10);
    EXPECT_TRUE(shown("HUD/Complete"));
    EXPECT_EQ(car().fuelAmount, parked);
    // Rules out a stopped engine as the reason why the fuel stays the same.
    EXPECT_TRUE(car().engineRunning) << "the engine idles on under the result";

    hud().NextLevel();
    EXPECT_FLOAT_EQ(car().fuelConsumptionRate, 0.75f);
}

TEST_F(Hud, AnEmptyTankReportAgainstNoTankDoesNotDivideByZero) {
    loadParking(0);
    hud().ShowFuel(0, 0);
    EXPECT_TRUE(shown("HUD/FuelEnded"));
    // 0 / 0 would be NaN, and every ordered comparison with NaN is false, so this check fails on a
    // NaN as well as on a negative fill.
    EXPECT_GE(hud().IMG_RefillBar->fillAmount, 0);
}

TEST_F(Hud, PauseAndResumeThroughThePausePanelBringBackTheSpeedTheVolumeAndTheClock) {
    loadParking(0);
    tb::Time::setTimeScale(0.5f);
    // 4.1 × 0.5 = 2.05 game seconds, so the count is 2; the two seconds after resuming add one
    // more and give 3.05.
    seconds(4.1f);
    EXPECT_EQ(hud().count, 2);
    hud().PauseGame();
    seconds(4);
    EXPECT_EQ(hud().count, 2);

    // Resumes through the panel's own component, whereas the settings test calls the method of the
    // same name on the HUD.
    obj("HUD/Pause")->GetComponent<GamePanelS>()->RESUME_BTN_panel();
    EXPECT_FALSE(shown("HUD/Pause"));
    EXPECT_TRUE(shown("HUD/GameplayUI"));
    EXPECT_EQ(tb::Time::timeScale(), 0.5f);
    EXPECT_EQ(tb::AudioListener::volume(), 0.2f);
    seconds(2);
    EXPECT_EQ(hud().count, 3) << "the clock runs again at the restored speed";
}

// The bus's own fuel routine reports to the gauge at the level's rate, and an empty tank stops
// the engine and brings up the fuel-ended panel until RefillFuel.
TEST_F(Hud, TheBusReportsItsFuelToTheGaugeAndRefillFuelRestartsItWithAFullTank) {
    loadParking(1);
    EXPECT_FLOAT_EQ(car().fuelConsumptionRate, 0.75f) << "the level's own rate";
    car().SetFuel(100);
    car().StartEngine();
    step();
    // 100 of 200 is 0.5. The tolerance leaves room for the fuel burnt during the step.
    EXPECT_NEAR(hud().IMG_RefillBar->fillAmount, 0.5f, 0.01f);
    EXPECT_LT(car().fuelAmount, 100.0f);
    EXPECT_FALSE(shown("HUD/Refilling"));

    car().SetFuel(29);
    step();
    EXPECT_TRUE(shown("HUD/Refilling"));
    EXPECT_EQ(hud().IMG_RefillBar->color, tb::Color::red());

    // So little fuel that one second of idling drains it. The bus's own routine then has to stop
    // the engine, with no direct ShowFuel call from the test.
    car().SetFuel(0.01f);
    seconds(1);
    EXPECT_FALSE(car().engineRunning);
    EXPECT_TRUE(shown("HUD/FuelEnded"));
    // Hidden by hand, so that only a new report from the bus can show it again.
    obj("HUD/FuelEnded")->SetActive(false);
    step();
    EXPECT_TRUE(shown("HUD/FuelEnded")) << "shown again on every step while the tank is dry";

    hud().RefillFuel();
    EXPECT_TRUE(car().engineRunning);
    EXPECT_EQ(car().fuelAmount, 200);
    EXPECT_FALSE(shown("HUD/FuelEnded"));
    // The extra step lets the bus report its full tank, which must not bring the panel back.
    step();
    EXPECT_FALSE(shown("HUD/FuelEnded"));
    EXPECT_EQ(hud().IMG_RefillBar->color, tb::Color::green());
}

TEST_F(Hud, AFuelBillComesOffTheCashWhileTheHudIsAlive) {
    store.SetInt(Playerprefz::CASH_TOTAL, 500);
    loadParking(0);
    // Ends the test here if the HUD has not installed the hook, so that an empty one is not
    // called. The bill then takes 120 from 500 and leaves 380.
    ASSERT_TRUE(tb::VehicleManager::chargeFuelBill);
    tb::VehicleManager::chargeFuelBill(120);
    EXPECT_EQ(Playerprefz::getTotalCash(), 380);
}

}  // namespace

namespace {

// Adds what the camera button works on: a visible chase object, a hidden cabin object and a
// driving camera. The level is loaded first because the two views are handed to its trigger,
// replacing the list it had.
struct DrivingToggles : Hud {
    tb::SceneObject* chase = nullptr;
    tb::SceneObject* cabin = nullptr;
    tb::DrivingCamera* camera = nullptr;
    void SetUp() override {
        Hud::SetUp();
        loadParking(0);
        chase = engine.createObject("Chase");
        cabin = engine.createObject("Cabin");
        cabin->SetActive(false);
        trigger().CameraMode = {chase, cabin};
        camera = engine.createObject("DrivingCamera")->AddComponent<tb::DrivingCamera>();
    }
};

// Three presses make a full round. The first swaps chase for cabin, the second returns to chase
// and turns the driving camera to the top view, and the third keeps chase and resets the camera
// and _value.
TEST_F(DrivingToggles, TheCameraButtonCyclesChaseCabinTopViewAndBackToThirdPerson) {
    using Mode = tb::DrivingCamera::Mode;
    hud().ChangeCamera();
    EXPECT_FALSE(chase->activeSelf());
    EXPECT_TRUE(cabin->activeSelf());
    EXPECT_EQ(camera->mode, Mode::ThirdPerson) << "the cabin view leaves the driving camera alone";
    hud().ChangeCamera();
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(cabin->activeSelf());
    EXPECT_EQ(camera->mode, Mode::TopView);
    hud().ChangeCamera();
    EXPECT_EQ(hud()._value, 0);
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(cabin->activeSelf());
    EXPECT_EQ(camera->mode, Mode::ThirdPerson);
}

TEST_F(DrivingToggles, TheControlButtonSwitchesTheSchemeAndTwoPressesRestoreIt) {
    store.SetInt("Steering", 5);
    hud().RestartScene();  // the stored wheel is applied at start
    // The restart takes effect at the end of a frame, so the new HUD needs a further one before
    // its start values can be read.
    step(2);
    ASSERT_EQ(hud().countNumber, 1);
    hud().ChangeControl_fun();
    EXPECT_EQ(tb::VehicleManager::mobileController(), tb::MobileController::TouchButtons);
    // The button also writes the choice to the store, 6 for the touch buttons and 5 for the wheel,
    // so a later scene start picks it up.
    EXPECT_EQ(store.GetInt("Steering"), 6);
    EXPECT_EQ(hud().ControlBtn->GetComponent<tb::Image>()->sprite, "arrows");
    EXPECT_TRUE(obj("Toggles/Arrows")->findChild("Mark")->activeSelf());
    hud().ChangeControl_fun();
    EXPECT_EQ(tb::VehicleManager::mobileController(), tb::MobileController::SteeringWheel);
    EXPECT_EQ(store.GetInt("Steering"), 5);
    EXPECT_EQ(hud().countNumber, 1);
    EXPECT_EQ(hud().ControlBtn->GetComponent<tb::Image>()->sprite, "wheel");
}

TEST_F(DrivingToggles, TheGearButtonBacksUpOnTheFirstPressAndDrivesOnTheSecond) {
    auto* gear = hud().ReverseForward_Btn->GetComponent<tb::Image>();
    EXPECT_EQ(car().gear(), 1);
    hud().ReverseForward_fun();
    EXPECT_TRUE(car().inReverse());
    // The sprite shows where the next press leads and not the current gear: "forward" while in
    // reverse, "reverse" while in gear 1.
    EXPECT_EQ(gear->sprite, "forward");
    hud().ReverseForward_fun();
    EXPECT_EQ(car().gear(), 1);
    EXPECT_EQ(gear->sprite, "reverse");
}

}  // namespace
