// One parking level driven by hand: checkpoints revealed one at a time from the end of the list,
// the bay's two seconds of settling, the hold against Parkwait, leaving the bay early, and the
// completion up to the result panel's reward action.
#include "support/DrivingSceneFixture.hpp"

using namespace tbtest;
using tb::Vec3;

namespace {

// Plays parking levels by setting the bus to chosen positions and stepping the engine so that
// checkpoints and bays notice it. Level 0 has two checkpoints before its bay, while level 1 shows
// its bay at once and suits the tests that only need parking. From the bay on, control passes from
// settling to the hold counted in waittime, then to the status banner and the result panel. The
// timed waits stop just short of a limit and then just past it, so changing one duration shifts
// the checks after it.
struct ParkingRun : DrivingScene {
    const tb::Vec3 kBay0{0, 0, 120};
    // Drives level 0 up to the bay: both checkpoints collected, the bus still outside the bay.
    void collectCheckpoints() {
        // At 20 the bus meets C0b and at 80 C0a. The step in between is needed because C0a is
        // revealed only once C0b has been collected.
        moveBus({0, 0, 20});
        step();
        moveBus({0, 0, 80});
        step();
    }
};

TEST_F(ParkingRun, CheckpointsAreRevealedLastFirstThenTheBayWithTheArrowFollowing) {
    loadParking(0);
    EXPECT_EQ(bus()->transform().position(), Vec3(0, 0, 0)) << "placed on the level's spawn point";
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/C0b")) << "the last checkpoint of the list comes first";
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/C0a"));
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/Bay0"));
    // Compares addresses, so the arrow must point at this very checkpoint and not merely at one in
    // the same place.
    EXPECT_EQ(BusArrow::instance->Target, &obj("ParkingMode/Levels/Level0/C0b")->transform());

    moveBus({0, 0, 20});
    step();
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/C0b")) << "a collected checkpoint disappears";
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/C0a"));
    EXPECT_EQ(BusArrow::instance->Target, &obj("ParkingMode/Levels/Level0/C0a")->transform());

    moveBus({0, 0, 80});
    step();
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/C0a"));
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/Bay0"));
    EXPECT_EQ(BusArrow::instance->Target, &obj("ParkingMode/Levels/Level0/Bay0")->transform());
    EXPECT_FALSE(trigger()._Complete) << "the clock runs until the bus reaches the bay";
}

TEST_F(ParkingRun, ALevelWithoutCheckpointsShowsItsBayAndTheDrivingPanelAtOnce) {
    loadParking(1);
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1"));
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0"));
    EXPECT_TRUE(shown("HUD/GameplayUI"));
    EXPECT_EQ(bus()->transform().position(), Vec3(-50, 0, 0));
    // Compared with a tolerance, since an angle read back from a rotation need not be exactly 90.
    EXPECT_NEAR(bus()->transform().eulerAngles().y, 90, 1e-3) << "the spawn point's heading too";
}

TEST_F(ParkingRun, TheBayHoldsTwoSecondsOfSettlingThenFillsTheGaugeUntilParkwaitAndCompletesOnce) {
    loadParking(0);
    collectCheckpoints();
    // A gauge filled in advance makes the emptying on entry visible; control is granted for the
    // same reason, so that its loss after settling can be checked.
    hud().FillParking(0.4f);
    car().SetCanControl(true);
    moveBus(kBay0);
    step();
    EXPECT_TRUE(trigger().Parked);
    // This flag is already set on arrival, five seconds before the level is done. CallOnce is the
    // one that marks the completion.
    EXPECT_TRUE(trigger()._Complete);
    EXPECT_TRUE(BusArrow::instance->dontuseTargetDirection);
    EXPECT_EQ(gauge(), 0) << "entering the bay empties the gauge";

    seconds(1.9f);
    EXPECT_EQ(gauge(), 0) << "still settling: the gauge stays empty";
    EXPECT_EQ(trigger().waittime, 0);
    EXPECT_FALSE(shown("ParkCamera"));
    EXPECT_TRUE(car().canControl) << "the driver may still correct the bus while it settles";
    EXPECT_TRUE(shown("Particle"));
    EXPECT_EQ(store.GetString("Hand"), "Yes");

    // 2.1 s in the bay: settling is over and about 0.1 s of the hold has run.
    seconds(0.2f);
    EXPECT_GT(gauge(), 0) << "settled: the hold shows on the gauge";
    EXPECT_FALSE(car().canControl) << "the game holds the bus";
    EXPECT_TRUE(shown("ParkCamera"));
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/Bay0"));

    // 4.8 s in the bay less 2 s of settling leaves 2.8 s, short of the 3 s needed. The next 0.3 s
    // bring the hold to 3.1 s and complete the level.
    seconds(2.7f);  // 2.8 s held
    EXPECT_TRUE(shown("ParkingMode/Levels/Level0/Bay0"));
    EXPECT_FALSE(trigger().CallOnce);
    seconds(0.3f);
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0/Bay0")) << "the bay goes once Parkwait is held";
    EXPECT_TRUE(trigger().CallOnce);
    EXPECT_EQ(gauge(), 0);
    EXPECT_TRUE(shown("HUD/Status"));
    EXPECT_FALSE(shown("HUD/Complete"));
    EXPECT_TRUE(tb::Log::contains("Completed"));

    seconds(1.9f);
    EXPECT_TRUE(shown("HUD/Status")) << "the status banner stays two seconds";
    seconds(0.2f);
    EXPECT_FALSE(shown("HUD/Status"));
    EXPECT_TRUE(shown("HUD/Complete"));
    seconds(1);  // the result panel pays and then runs the completion action
    EXPECT_EQ(Playerprefz::getUnlockedLevel(0), 1) << "completing the frontier level opens the next";

    int completions = 0;
    // Adds one for each log line that is exactly "Completed". The bus still stands in the bay
    // through the banner and the result, so a repeated completion would show up here.
    for (const auto& line : tb::Log::lines()) completions += line == "Completed";
    EXPECT_EQ(completions, 1);
}

TEST_F(ParkingRun, ParkwaitZeroCompletesOnTheFirstStepAfterSettling) {
    loadParking(1);
    // With no hold required the bay must still outlast the settling: it is there at 1.9 s and gone
    // at 2.1 s.
    trigger().Parkwait = 0;
    moveBus({-30, 0, 0});
    seconds(1.9f);
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1"));
    seconds(0.2f);
    EXPECT_FALSE(shown("ParkingMode/Levels/Level1/Bay1"));
    EXPECT_TRUE(trigger().CallOnce);
}

TEST_F(ParkingRun, LeavingTheBayEarlyClearsTheHoldAndReenteringSettlesAgain) {
    loadParking(1);
    moveBus({-30, 0, 0});
    seconds(1.0f);
    moveBus({-60, 0, 0});  // out while still settling
    step();
    EXPECT_EQ(trigger().waittime, 0);
    EXPECT_EQ(gauge(), 0);

    moveBus({-30, 0, 0});
    // 2.6 s less the 2 s of settling leaves about 0.6 s of hold. If the first second in the bay
    // still counted, the hold would be near 1.6 s and break the upper bound.
    seconds(2.6f);  // settled again, then half a second of hold
    const float held = trigger().waittime;
    EXPECT_GT(held, 0.4f);
    EXPECT_LT(held, 0.7f) << "re-entering starts a fresh two-second settling";

    moveBus({-60, 0, 0});  // out in the middle of the hold
    // Leaving is noticed on the next step, which drops the hold to 0 rather than pausing it.
    step();
    EXPECT_EQ(trigger().waittime, 0) << "leaving loses the hold";
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1")) << "not completed";
    EXPECT_FALSE(trigger().CallOnce);
}

TEST_F(ParkingRun, ReplayingAnOlderLevelLeavesTheFrontierWhereItWas) {
    // The key is the prefix followed by the mode number, here mode 0. It is stored before loading,
    // so the level starts with the frontier already at 5.
    store.SetInt(Playerprefz::LVL_Unlocked + "0", 5);
    loadParking(1);
    trigger().Parkwait = 0.5f;
    moveBus({-30, 0, 0});
    // Six seconds cover 2 s of settling, the shortened hold of 0.5 s and 2 s of banner, with time
    // left for the result panel's action.
    seconds(6);
    EXPECT_TRUE(shown("HUD/Complete"));
    EXPECT_EQ(Playerprefz::getUnlockedLevel(0), 5);
    EXPECT_TRUE(tb::Log::contains("Already Unlocked:"));
}

TEST_F(ParkingRun, ARandomModeRunNeverUnlocks) {
    Playerprefz::RandomMode = true;
    loadParking(1);
    trigger().Parkwait = 0.5f;
    moveBus({-30, 0, 0});
    seconds(6);
    // The result still appears as in a normal run; only the unlocking is left out, so the frontier
    // stays at 0.
    EXPECT_TRUE(shown("HUD/Complete"));
    EXPECT_EQ(Playerprefz::getUnlockedLevel(0), 0);
}

TEST_F(ParkingRun, TheInSceneNextLevelSwitchesToTheStoredLevelAndPlacesTheBus) {
    loadParking(0);
    // The panel is shown and the bus moved off by hand, so that hiding the one and placing the
    // other can be seen as the work of NextLevel.
    hud().GameCompletePanel->SetActive(true);
    moveBus({7, 0, 7});
    // NextLevel takes its level from the store, so the number has to be written before the call.
    store.SetInt(Playerprefz::LVL_Current, 1);
    hud().NextLevel();
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0"));
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1/Bay1"));
    EXPECT_FALSE(shown("HUD/Complete"));
    EXPECT_EQ(LevelManager::Instance->levelNo, 1);
    EXPECT_EQ(bus()->transform().position(), Vec3(-50, 0, 0)) << "Initial after the switch places the bus";
}

}  // namespace
