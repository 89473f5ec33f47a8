// The committed driving scene and town, run headless: every garage bus can be driven through a
// level by the autopilot, free mode leaves the bus on its street, and the town's fuel station
// fills the tank of a bus driving through it and bills it on the way out.
#include "app/Autopilot.hpp"
#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "app/scenario/ScenarioRunner.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct DrivingContent : ::testing::Test {
    tbtest::TempDir data;
    std::unique_ptr<tb::Game> game;

    void start(int mode, int level, int bus, bool firstRun = true) {
        tb::GameOptions o;
        o.contentDir = TB_SOURCE_CONTENT;
        o.dataDir = data.path;
        o.freshData = true;
        game = std::make_unique<tb::Game>(o);
        game->prefs().SetInt(Playerprefz::MODE_Current, mode);
        game->prefs().SetInt(Playerprefz::LVL_Current, level);
        game->prefs().SetInt(Playerprefz::STR_CurrentGun, bus);
        if (!firstRun) game->prefs().SetString("First_Time", "Yes");
        game->start("1");
    }
    // Ends the run. Every object is destroyed while the engine still runs, so the scene
    // singletons let go of themselves before the next game starts in this process.
    void finish() {
        tb::Autopilot::setEnabled(false);
        tb::VehicleManager::clearScriptedInput();
        if (!game) return;
        for (const auto& obj : engine().objects())
            if (!obj->parent()) engine().destroy(obj.get());
        engine().frame(kFrame);
        game->shutdown();
        game.reset();
    }
    void TearDown() override { finish(); }
    tb::Engine& engine() { return game->engine(); }
    tb::CarController* car() { return tb::VehicleManager::activePlayerVehicle(); }
    // Runs frames (with the autopilot, when it is on) until `done` or `seconds` of game time.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (int f = 0; f < int(seconds / kFrame); ++f) {
            if (done()) return true;
            tb::Autopilot::frame(engine());
            engine().frame(kFrame);
        }
        return done();
    }
    void run(float seconds) {
        runUntil([] { return false; }, seconds);
    }
    static bool completeShown() {
        auto* hud = ParkingUI::Instance.get();
        return hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
    }
};

TEST_F(DrivingContent, EveryGarageBusDrivesTheFirstLevelToTheCompletePanel) {
    for (int bus = 0; bus < 6; ++bus) {
        SCOPED_TRACE("garage bus " + std::to_string(bus));
        start(0, 0, bus);
        auto* manager = engine().findObjectOfType<GamePlayManager>();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->AllVehicles.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(manager->AllVehicles[size_t(i)]->activeSelf(), i == bus) << "bus " << i;
        ASSERT_NE(car(), nullptr);
        EXPECT_EQ(car()->object(), manager->AllVehicles[size_t(bus)]);
        tb::Autopilot::setEnabled(true);
        EXPECT_TRUE(runUntil(completeShown, 150)) << "the level was not completed";
        EXPECT_GT(car()->fuelAmount, 30.0f) << "the first level should leave plenty of fuel";
        finish();
    }
}

TEST_F(DrivingContent, FreeModeOpensNoLevelAndHandsTheBusOverOnItsStreet) {
    start(1, 0, 2);
    ASSERT_NE(car(), nullptr);
    const tb::Vec3 at = car()->object()->transform().position();
    run(10);  // mission panel and start lights
    EXPECT_TRUE(car()->canControl);
    // The on-screen controls are authored off and switched on at the start of every run.
    for (const char* control :
         {"Gas", "Brake", "ArrowButton/Marker/Left", "ArrowButton/Marker/Right", "SteeringButton/Marker/Wheel"}) {
        tb::SceneObject* o = engine().findAny(std::string("Canvas/GameplayUI/") + control);
        ASSERT_NE(o, nullptr) << control;
        tb::Component* c = o->getComponentByTypeName("OnScreenControl");
        ASSERT_NE(c, nullptr) << control;
        EXPECT_TRUE(c->enabled()) << control;
    }
    auto* manager = engine().findObjectOfType<GamePlayManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->FreeMode->activeSelf());
    EXPECT_FALSE(manager->ParkingMode->activeSelf()) << "no level set in free mode";
    tb::VehicleManager::setScriptedInput(1, 0);
    run(6);
    const tb::Vec3 now = car()->object()->transform().position();
    EXPECT_GT(now.z - at.z, 25.0f) << "the bus drives north up its street";
    EXPECT_LT(std::abs(now.x - at.x), 2.0f);
}

TEST_F(DrivingContent, TheTownFuelStationFillsADrivingBusAndBillsItOnTheWayOut) {
    start(1, 0, 0);
    run(10);
    ASSERT_NE(car(), nullptr);
    ASSERT_TRUE(car()->canControl);
    // Put the bus on the street west of the forecourt, heading east through it.
    tb::SceneObject* bus = car()->object();
    bus->transform().setPosition({88, 1.1f, 78.5f});
    bus->transform().setRotation(glm::angleAxis(glm::radians(90.0f), tb::Vec3(0, 1, 0)));
    car()->SetFuel(40);
    run(1);
    tb::VehicleManager::setScriptedInput(0.35f, 0);
    EXPECT_TRUE(runUntil([&] { return car()->fuelAmount > 45; }, 20)) << "no fuel came in";
    EXPECT_TRUE(runUntil([&] { return tb::Log::contains("FuelBill:"); }, 30)) << "no bill when the bus left";
}

TEST_F(DrivingContent, ATapOnTheMissionPanelStartsTheLightsOnTheFirstRunAndLaterOnes) {
    // On the first run the big button takes the tap; later its button is off and the tap falls
    // through to the panel itself. Either way the panel closes and the start lights begin.
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run" : "later run");
        start(0, 0, 0, firstRun);
        run(0.5f);
        tb::SceneObject* panel = engine().findAny("Canvas/MissionPanel");
        tb::SceneObject* tapButton = engine().findAny("Canvas/MissionPanel/Card/TapButton");
        ASSERT_TRUE(panel && tapButton);
        ASSERT_TRUE(panel->activeInHierarchy());
        const auto frame = tb::UiFrame::forScreen(1920, 1080);
        tb::UiPlacement place;
        ASSERT_TRUE(tb::placementOf(*tapButton, frame, place));
        const tb::Vec2 middle = frame.canvasToScreen(place.toCanvasPoint((place.localMin() + place.localMax()) * 0.5f));
        const tb::UiHit hit = tb::UiEvents::hitTest(engine(), frame, middle);
        ASSERT_NE(hit.button, nullptr);
        EXPECT_EQ(hit.button->object(), firstRun ? tapButton : panel);
        hit.button->Tap();
        EXPECT_FALSE(panel->activeInHierarchy());
        EXPECT_TRUE(engine().findAny("Canvas/Signals")->activeInHierarchy());
        EXPECT_FALSE(car()->canControl) << "the lights hand the bus over, not the tap";
        EXPECT_TRUE(runUntil([&] { return car()->canControl; }, 4)) << "the start lights gave no control";
        finish();
    }
}

// Every control of the HUD reaches what it is for, on a bus other than the first: the gear
// toggle, the camera toggle, pause and resume, the control-scheme badge (only the chosen scheme's
// steering is on screen), the settings panel and its switches, the fuel-ended panel and refill.
const char* kHudScript = R"(
prefs MODE_Current int 1
prefs First_Time string "Yes"
prefs STR_CurrrentGun int 2
scene 1
run 9
expect field CarController.canControl == true
tap Canvas/GameplayUI/GearPanel/Gear
run 0.2
expect field CarController.currentGear == -1
expect field Canvas/GameplayUI/GearPanel/Gear#Image.sprite == "icon_arrow_down"
tap Canvas/GameplayUI/GearPanel/Gear
run 0.2
expect field CarController.currentGear == 1
expect field Canvas/GameplayUI/GearPanel/Gear#Image.sprite == "icon_arrow_up"
tap Canvas/GameplayUI/CameraButton
run 0.2
expect active Buses/MiniBus/CabinCamera
expect inactive DrivingCamera
# the driving camera's modes: 0 third person, 1 top view
tap Canvas/GameplayUI/CameraButton
run 0.2
expect inactive Buses/MiniBus/CabinCamera
expect active DrivingCamera
expect field DrivingCamera.mode == 1
tap Canvas/GameplayUI/CameraButton
run 0.2
expect field DrivingCamera.mode == 0
tap Canvas/GameplayUI/PauseButton
# The ad manager's interstitial comes first: 2 s of its overlay, the ad, 1 s more.
until active Canvas/GamePausePanel within 4
expect inactive Canvas/GameplayUI
tap Canvas/GamePausePanel/Card/Resume
run 0.5
expect inactive Canvas/GamePausePanel
expect active Canvas/GameplayUI
expect active Canvas/GameplayUI/ArrowButton/Marker/Left
expect inactive Canvas/GameplayUI/SteeringButton/Marker/Wheel
tap Canvas/GameplayUI/ControlBadge
expect pref Steering == 5
expect field Canvas/GameplayUI/ControlBadge/ControlBtn#Image.sprite == "icon_steering"
expect inactive Canvas/GameplayUI/ArrowButton/Marker/Left
expect active Canvas/GameplayUI/SteeringButton/Marker/Wheel
tap Canvas/GameplayUI/ControlBadge
expect pref Steering == 6
expect field Canvas/GameplayUI/ControlBadge/ControlBtn#Image.sprite == "icon_arrow_right"
expect active Canvas/GameplayUI/ArrowButton/Marker/Right
expect inactive Canvas/GameplayUI/SteeringButton/Marker/Wheel
tap Canvas/GameplayUI/SettingsButton
run 3
expect active Canvas/SettingPanel
expect active Canvas/SettingPanel/Card/MusicRow/SoundOnButton/Marker
expect inactive Canvas/SettingPanel/Card/MusicRow/SoundOffButton/Marker
tap Canvas/SettingPanel/Card/SoundsRow/SfxOffButton
expect pref AudioSfx == 4
expect field Sounds/Beep#AudioSource.volume == 0
tap Canvas/SettingPanel/Card/Resume
run 0.5
expect inactive Canvas/SettingPanel
expect active Canvas/GameplayUI
set CarController.fuelAmount 0.2
run 0.5
expect active Canvas/FuelEndedPanel
tap Canvas/FuelEndedPanel/Card/Refuel
# A short video fills the tank once it has played to the end (a direct fill when none can play).
until inactive Canvas/FuelEndedPanel within 25
expect field CarController.fuelAmount > 99
)";

TEST_F(DrivingContent, EveryHudControlReachesItsTarget) {
    tb::GameOptions o;
    o.contentDir = TB_SOURCE_CONTENT;
    o.dataDir = data.path;
    o.freshData = true;
    game = std::make_unique<tb::Game>(o);
    tb::ScenarioRunner runner(engine());
    ASSERT_TRUE(runner.loadText(kHudScript, "hud")) << runner.error();
    game->start("Splash");
    tb::HeadlessHost::run(engine(), [&] {
        if (!runner.step()) return false;
        if (auto& hook = tb::ScenarioHooks::beforeFrame()) hook();
        return true;
    });
    EXPECT_FALSE(runner.failed()) << runner.error();
    EXPECT_TRUE(runner.finished());
}

}  // namespace
