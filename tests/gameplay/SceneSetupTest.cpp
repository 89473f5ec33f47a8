// Setting the driving scene up from the stored progress: the chosen bus, the chosen mode and its
// level, the analytics event, the stored sound and control settings, and what happens when the
// store holds a bus, mode or level the scene does not have.
#include "support/DrivingSceneFixture.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/ui/Button.hpp"

#include <optional>

using namespace tbtest;
using tb::Vec3;

namespace {

// Puts values in the store, loads the driving scene and checks which objects came to life, what
// was logged and what was written back. The order matters: the store and the scene text have to be
// ready before loadParking or load, because the settings are read as the scene starts, and step
// then runs frames where a result needs them. Several tests change a copy of kDrivingScene and
// hand it to writeDrivingScene before loading. The parameterised suites run one body over tables
// of stored values, and the last fixture adds tutorial objects for the first-run checks.
struct SceneSetup : DrivingScene {
    bool marked(const char* toggle) const { return obj(toggle)->findChild("Mark")->activeSelf(); }
};

TEST_F(SceneSetup, ParkingOpensTheStoredLevelWithTheStoredBusAndReportsItOnce) {
    // A scale other than 1 lets the check on CurrentTimeScale tell a captured value from a plain
    // default. The setting is static, so the last line puts it back to 1; a failed EXPECT does not
    // end the test, so that line is still reached.
    tb::Time::setTimeScale(0.8f);
    // The first argument is the level and the second the bus: loadParking(0, 1) further down runs
    // Bus1 on level 0.
    loadParking(1, 1);
    EXPECT_FALSE(shown("Bus0"));
    EXPECT_TRUE(shown("Bus1"));
    EXPECT_EQ(manager().vehicleNo, 1);
    EXPECT_EQ(BusArrow::instance, obj("Bus1/Arrow")->GetComponent<BusArrow>()) << "the arrow of the bus in use";
    EXPECT_TRUE(shown("ParkingMode"));
    EXPECT_FALSE(shown("FreeMode"));
    EXPECT_TRUE(shown("ParkingMode/Levels/Level1"));
    EXPECT_FALSE(shown("ParkingMode/Levels/Level0"));
    EXPECT_EQ(LevelManager::Instance->CurrentVehicle, obj("Bus1"));
    // The position comes from the level. Without a level a bus keeps its place in the scene, as
    // the free mode test checks.
    EXPECT_EQ(obj("Bus1")->transform().position(), Vec3(-50, 0, 0));
    EXPECT_FLOAT_EQ(car().fuelConsumptionRate, 0.75f) << "level 1's fuel rate";
    EXPECT_FLOAT_EQ(obj("Bus0")->GetComponent<tb::CarController>()->fuelConsumptionRate, 0.5f)
        << "the idle bus keeps its own";
    EXPECT_EQ(tb::EngineAnalytics::count("Parking Mode1"), 1);
    // The count above rules out a second report of the same name; the total rules out an event of
    // another name.
    EXPECT_EQ(tb::EngineAnalytics::sent().size(), 1u);
    EXPECT_EQ(Playerprefz::CurrentTimeScale, 0.8f) << "the time scale at creation is what resuming restores";
    tb::Time::setTimeScale(1);
}

TEST_F(SceneSetup, FreeModeOpensNoLevelAndHidesTheTurnHints) {
    store.SetInt(Playerprefz::MODE_Current, 1);
    // A level is stored as well, to show that free mode ignores it: level 1 would bring a fuel
    // rate of 0.75, but 0.5 is expected below.
    store.SetInt(Playerprefz::LVL_Current, 1);
    load();
    EXPECT_TRUE(shown("FreeMode"));
    EXPECT_FALSE(shown("ParkingMode"));
    EXPECT_EQ(LevelManager::Instance, nullptr) << "no level set comes to life";
    EXPECT_FALSE(shown("Directions"));
    EXPECT_TRUE(BusArrow::instance->dontuseTargetDirection);
    EXPECT_EQ(bus()->transform().position(), Vec3(100, 0, 0)) << "the bus stays where the scene put it";
    EXPECT_FLOAT_EQ(car().fuelConsumptionRate, 0.5f) << "no level, no level fuel rate";
    EXPECT_EQ(tb::EngineAnalytics::sent(), std::vector<std::string>{"Free Mode"});
    EXPECT_TRUE(tb::Log::contains("Free Mode"));
}

TEST_F(SceneSetup, TestSwitchesKeepTheScenesBusAndModeAndLeaveTheStoreAlone) {
    // Bus 1 and free mode authored with the test switches on; the store says bus 0, parking.
    std::string scene = kDrivingScene;
    // The extra fields are spliced in right behind this text, so it has to match kDrivingScene to
    // the last space. If find came back with npos, replace would throw std::out_of_range.
    const std::string from = R"("type": "GamePlayManager", )";
    scene.replace(scene.find(from), from.size(),
                  from + R"("Testvehicle": true, "vehicleNo": 1, "TestMode": true, "_Mode": 1, )");
    writeDrivingScene(scene);
    // The store contradicts the scene in both choices, so Bus1 and free mode can only come from
    // the authored fields. The two zeros must still be there afterwards.
    loadParking(0, 0);
    EXPECT_TRUE(shown("Bus1"));
    EXPECT_TRUE(shown("FreeMode"));
    EXPECT_EQ(store.GetInt(Playerprefz::MODE_Current), 0);
    EXPECT_EQ(store.GetInt(Playerprefz::STR_CurrentGun), 0);
}

// One row holds the raw stored numbers and the outcome expected from them. The two After fields
// are read back from the store, so a corrected level or mode has to be written back and not just
// used for this run. The rows are filled by position, so the order of the fields matters.
struct BadStoreCase {
    // Becomes the suffix of the test name, so it has to be unique and made of letters and digits.
    const char* name;
    int mode, level, bus;
    const char* levelShown;  // the level object that comes to life
    const char* busShown;
    int storedLevelAfter;
    int storedModeAfter;
    const char* logged;
};
// WithParamInterface is added because SceneSetup already is a test fixture; TestWithParam would
// bring in a second Test base.
struct BadStore : SceneSetup, ::testing::WithParamInterface<BadStoreCase> {};

TEST_P(BadStore, FallsBackToSomethingPlayableAndSaysSo) {
    const BadStoreCase c = GetParam();
    // The three keys are written directly, as the mode has to be settable to a bad value too.
    store.SetInt(Playerprefz::MODE_Current, c.mode);
    store.SetInt(Playerprefz::LVL_Current, c.level);
    store.SetInt(Playerprefz::STR_CurrentGun, c.bus);
    load();
    EXPECT_TRUE(shown(c.levelShown));
    EXPECT_TRUE(shown(c.busShown));
    EXPECT_EQ(store.GetInt(Playerprefz::LVL_Current), c.storedLevelAfter);
    EXPECT_EQ(store.GetInt(Playerprefz::MODE_Current), c.storedModeAfter);
    EXPECT_TRUE(tb::Log::contains(c.logged)) << c.logged;
    // The event and the fuel rate name the level actually played.
    EXPECT_EQ(tb::EngineAnalytics::sent(),
              std::vector<std::string>{"Parking Mode" + std::to_string(c.storedLevelAfter)});
    // No check follows: these steps fail the test only if running on in the fallback scene crashes
    // or throws.
    step(10);
}

// Each row has a single bad value, so the logged text points to its cause. A level goes to the
// nearest end, 12 to 1 and -3 to 0. An unknown mode becomes 0, parking, and keeps the stored
// level, so mode 7 with level 1 still plays level 1. A bus the scene lacks, above or below the
// range, gives Bus0.
INSTANTIATE_TEST_SUITE_P(
    SceneSetup, BadStore,
    ::testing::Values(
        BadStoreCase{"LevelPastTheLast", 0, 12, 0, "ParkingMode/Levels/Level1", "Bus0", 1, 0, "Stored level 12"},
        BadStoreCase{"NegativeLevel", 0, -3, 0, "ParkingMode/Levels/Level0", "Bus0", 0, 0, "Stored level -3"},
        BadStoreCase{"UnknownMode", 7, 1, 0, "ParkingMode/Levels/Level1", "Bus0", 1, 0, "Stored mode 7"},
        BadStoreCase{"NegativeMode", -1, 0, 1, "ParkingMode/Levels/Level0", "Bus1", 0, 0, "Stored mode -1"},
        BadStoreCase{"BusNotInTheScene", 0, 0, 6, "ParkingMode/Levels/Level0", "Bus0", 0, 0, "Stored bus 6"},
        BadStoreCase{"NegativeBus", 0, 1, -2, "ParkingMode/Levels/Level1", "Bus0", 1, 0, "Stored bus -2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSetup, NoStoredSettingsKeepTheScenesOwnSoundsAndMarkers) {
    loadParking(0);
    step();
    EXPECT_EQ(obj("Sounds/Music")->GetComponent<tb::AudioSource>()->volume, 1);
    for (const char* t : {"Toggles/SoundOn", "Toggles/SoundOff", "Toggles/Arrows", "Toggles/Wheel"})
        EXPECT_FALSE(marked(t)) << t;
    // Loading must not write defaults, so a store without a choice stays recognisable as one.
    EXPECT_FALSE(store.HasKey("SoundOn"));
    EXPECT_FALSE(store.HasKey("Steering"));
}

TEST_F(SceneSetup, StoredSettingsAreAppliedBeforeTheFirstFrame) {
    // Each setting has its own pair of numbers: 1 and 2 for music on and off, 3 and 4 for effects
    // on and off, 5 and 6 for wheel and arrows. The other halves of the pairs are read back at the
    // end of the test.
    store.SetInt("SoundOn", 2);
    store.SetInt("AudioSfx", 4);
    store.SetInt("Steering", 5);
    loadParking(0);
    step();
    EXPECT_EQ(obj("Sounds/Music")->GetComponent<tb::AudioSource>()->volume, 0);
    EXPECT_TRUE(marked("Toggles/SoundOff"));
    EXPECT_FALSE(marked("Toggles/SoundOn"));
    for (const char* s : {"Sounds/Beep", "Sounds/Cheer", "Sounds/Collect"})
        EXPECT_EQ(obj(s)->GetComponent<tb::AudioSource>()->volume, 0) << s;
    EXPECT_TRUE(marked("Toggles/Wheel"));
    EXPECT_FALSE(marked("Toggles/Arrows"));
    // countNumber is 1 for the wheel and 0 for the arrows. The button's sprite and the vehicle's
    // controller have to change together with it.
    EXPECT_EQ(hud().countNumber, 1);
    EXPECT_EQ(hud().ControlBtn->GetComponent<tb::Image>()->sprite, "wheel");
    EXPECT_EQ(tb::VehicleManager::mobileController(), tb::MobileController::SteeringWheel);
    EXPECT_EQ(car().idleEngineSoundVolume, 0) << "effects off silence the engine";
    EXPECT_EQ(car().maxEngineSoundVolume, 0);

    // No step runs between these calls and the checks, so the switches have to take effect at
    // once, including the marks and the stored values.
    manager().SoundOn();
    manager().ArrowFun();
    EXPECT_TRUE(marked("Toggles/SoundOn"));
    EXPECT_FALSE(marked("Toggles/SoundOff"));
    EXPECT_TRUE(marked("Toggles/Arrows"));
    EXPECT_FALSE(marked("Toggles/Wheel"));
    EXPECT_EQ(hud().countNumber, 0);
    EXPECT_EQ(hud().ControlBtn->GetComponent<tb::Image>()->sprite, "arrows");
    EXPECT_EQ(tb::VehicleManager::mobileController(), tb::MobileController::TouchButtons);
    EXPECT_EQ(store.GetInt("SoundOn"), 1);

    manager().SfxOn();
    EXPECT_EQ(car().minEngineSoundPitch, 1) << "back on, the engine ranges are 1, not the bus's own";
    EXPECT_EQ(car().maxEngineSoundVolume, 1);
    EXPECT_EQ(store.GetInt("AudioSfx"), 3);
    EXPECT_EQ(store.GetInt("Steering"), 6);
}

// The steering sensitivity is a percentage: read when the scene starts (the steering as built
// without one, a value out of range as the nearest end of it) and stored and applied at once by
// the operation the settings call.
struct SensitivityCase {
    const char* name;
    // Empty means the key is never written, which differs from a stored 0: a missing key leaves
    // the steering at 1, while 0 is below the range.
    std::optional<int> stored;
    float applied;
};
struct StoredSensitivity : DrivingScene, ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(StoredSensitivity, IsAppliedBeforeTheFirstFrame) {
    if (GetParam().stored) store.SetInt("SteeringSensitivity", *GetParam().stored);
    loadParking(0);
    step();
    EXPECT_FLOAT_EQ(tb::VehicleManager::steeringSensitivity(), GetParam().applied);
    EXPECT_EQ(store.HasKey("SteeringSensitivity"), GetParam().stored.has_value()) << "reading stores nothing";
}

// The applied factor is the stored percentage divided by 100 after limiting it to 50 to 150: 60
// gives 0.6, -5 is raised to 50 and gives 0.5, and 900 is cut to 150 and gives 1.5.
INSTANTIATE_TEST_SUITE_P(Values, StoredSensitivity,
                         ::testing::Values(SensitivityCase{"None", std::nullopt, 1.0f},
                                           SensitivityCase{"Gentle", 60, 0.6f}, SensitivityCase{"Quick", 140, 1.4f},
                                           SensitivityCase{"TooLow", -5, 0.5f}, SensitivityCase{"TooHigh", 900, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSetup, SettingTheSteeringSensitivityStoresAndAppliesIt) {
    loadParking(0);
    step();
    manager().SetSteeringSensitivity(120);
    EXPECT_EQ(store.GetInt("SteeringSensitivity"), 120);
    EXPECT_FLOAT_EQ(tb::VehicleManager::steeringSensitivity(), 1.2f);
    // The limited value is what gets stored, not the argument, so store and steering agree: 10
    // becomes 50 in the store and 0.5 in use.
    manager().SetSteeringSensitivity(10);
    EXPECT_EQ(store.GetInt("SteeringSensitivity"), 50) << "kept within its range";
    EXPECT_FLOAT_EQ(tb::VehicleManager::steeringSensitivity(), 0.5f);
}

TEST_F(SceneSetup, DelayoffAndDelayonSwitchTheSoundsOfTheBusInUseOnly) {
    // A parked car ahead of the buses in the scene has a container of the same name.
    std::string scene = kDrivingScene;
    const std::string bus0 = R"({"name": "Bus0")";
    // Standing before Bus0, the parked car's container would be the first hit of a search by bare
    // name. It has to stay on while the one under Bus1 is switched.
    scene.insert(scene.find(bus0), R"({"name": "Parked", "children": [{"name": "All Audio Sources"}]},
  )");
    writeDrivingScene(scene);
    loadParking(0, 1);
    // The bus's controller made its engine sound under its container.
    auto* mine = obj("Bus1/All Audio Sources");
    auto* other = obj("Parked/All Audio Sources");
    manager().Delayoff();
    EXPECT_FALSE(mine->activeSelf());
    EXPECT_TRUE(other->activeSelf());
    manager().Delayon();
    EXPECT_TRUE(mine->activeSelf());

    obj("Bus1")->SetActive(false);  // no active player vehicle: nothing happens
    manager().Delayoff();
    // Still true although its parent is off, since activeSelf is the object's own flag. Delayon
    // left it on, so a Delayoff that reached it would show here.
    EXPECT_TRUE(mine->activeSelf());
    EXPECT_TRUE(other->activeSelf());
}

// The menu's audio manager lives on into the driving scene and plays its music there, so the
// in-game music switch has to reach it too.
TEST_F(SceneSetup, TheMusicSwitchAlsoSilencesTheKeptAudioManagersMusic) {
    // The manager comes first, as it started long before in the splash.
    std::string scene = kDrivingScene;
    const std::string first = R"({"objects": [)";
    scene.replace(scene.find(first), first.size(), first + R"(
  {"name": "Audio", "components": [{"type": "_AudioManagerF", "AudSrc_BGmusic": "@Audio/Music#AudioSource"}],
   "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},)");
    writeDrivingScene(scene);
    // Music off comes from the store first, then the same source is switched by SoundOn and
    // SoundOff, so both the load and the later calls have to reach it.
    store.SetInt("SoundOn", 2);
    loadParking(0);
    step();
    // The checks read the volume and not playback, so it does not matter that the source was
    // authored with playOnAwake off.
    tb::AudioSource* kept = obj("Audio/Music")->GetComponent<tb::AudioSource>();
    EXPECT_EQ(kept->volume, 0) << "a stored music-off applies to the manager's music as well";
    manager().SoundOn();
    EXPECT_EQ(kept->volume, 1);
    EXPECT_EQ(obj("Sounds/Music")->GetComponent<tb::AudioSource>()->volume, 1);
    manager().SoundOff();
    EXPECT_EQ(kept->volume, 0);
}

struct FirstRun : SceneSetup {
    // Two tutorial steps, each an on-screen control switched off in the scene, and the
    // instruction panel with its button and animator off.
    void SetUp() override {
        // The base has to be set up before the changed scene is written, and the tests do the
        // loading themselves, so the file is complete by then.
        SceneSetup::SetUp();
        std::string scene = kDrivingScene;
        const std::string from = R"("type": "GamePlayManager", )";
        scene.replace(
            scene.find(from), from.size(),
            from + R"("TutorialObject": ["@Tutorial/Gas", "@Tutorial/Left"], "InstractionPanel": "@Intro", )");
        const std::string last = R"(  {"name": "FreeMode", "active": false},)";
        scene.replace(scene.find(last), last.size(), last + R"(
  {"name": "Tutorial", "children": [
     {"name": "Gas", "components": [{"type": "OnScreenButton", "enabled": false, "action": "Gas"}]},
     {"name": "Left", "components": [{"type": "OnScreenButton", "enabled": false, "action": "Left"}]}]},
  {"name": "Intro", "components": [{"type": "Button", "enabled": false}, {"type": "Animator", "enabled": false}]},)");
        writeDrivingScene(scene);
    }
    // Looks at the last component of the object, here the OnScreenButton, the only one authored.
    // Another component listed after it would be tested in its place.
    bool on(const char* path) const { return obj(path)->components().back()->enabled(); }
    bool introOn() const {
        return obj("Intro")->GetComponent<tb::Button>()->enabled() &&
            obj("Intro")->GetComponent<tb::Animator>()->enabled();
    }
};

TEST_F(FirstRun, TheFirstDrivingSceneEverEnablesTheInstructionPanelAndLaterOnesOnlyTheTutorialControls) {
    loadParking(0);
    step();
    EXPECT_EQ(store.GetString("First_Time"), "Yes");
    EXPECT_TRUE(on("Tutorial/Gas"));
    EXPECT_TRUE(on("Tutorial/Left"));
    EXPECT_TRUE(introOn());

    // The reload builds the objects again from the scene text, where the controls are off, so
    // finding them on shows that this start enabled them too.
    hud().RestartScene();
    step(2);
    EXPECT_TRUE(on("Tutorial/Gas")) << "the tutorial controls come on at every start";
    EXPECT_TRUE(on("Tutorial/Left"));
    EXPECT_FALSE(introOn()) << "the instruction panel only on the first run";
}

}  // namespace
