#pragma once
// Driving-scene fixtures. DrivingSceneBase: what every test of a driving scene needs around its
// engine (tests/passengers/ uses it on the game's own scene). DrivingScene: a small driving scene
// "1" built by the real content loader: the gameplay manager, the HUD with
// its result and pause panels, the turn-hint display, two buses (kinematic, so a test moves them
// by hand; engines off until a test starts one), a parking level set of two levels, the free-mode
// root, a junction zone and a level-loading object, beside a bare "MainMenu". The progress store
// is in memory; one frame is one physics step of 0.02 s.
#include "gameplay/BusArrow.hpp"
#include "gameplay/BusTrigger.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingScreen.hpp"
#include "passengers/PublicManager.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "results/GamePanelS.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tbtest {

// The menu the result panel's home button goes to.
inline const char* kMenuScene = R"({"objects": [{"name": "Menu"}]})";

// Level 0: checkpoints [C0a, C0b] then the bay Bay0; level 1: no checkpoints, bay Bay1.
// Spawn points face +Z; the junction zone spans z 30..60 around (0, 0, 45).
inline const char* kDrivingScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "GamePlayManager", "AllVehicles": ["@Bus0", "@Bus1"],
      "ParkingMode": "@ParkingMode", "FreeMode": "@FreeMode", "DirectionIndecate": "@Directions",
      "BgSound": "@Sounds/Music", "Cheers": "@Sounds/Cheer", "Collect": "@Sounds/Collect",
      "Audio_Clip": ["@Sounds/Beep", null, null, null],
      "SoundOnButton": "@Toggles/SoundOn", "SoundOffButton": "@Toggles/SoundOff",
      "ArrowButton": "@Toggles/Arrows", "SteeringButton": "@Toggles/Wheel",
      "fuelConsumptionRateParking": [0.5, 0.75]}]},
  {"name": "HUD", "components": [{"type": "ParkingUI",
      "ParkedImg": "@HUD/Gauge#Image", "GameCompletePanel": "@HUD/Complete", "GameFailPanel": "@HUD/Fail",
      "GamePausePanel": "@HUD/Pause", "SettingPanel": "@HUD/Settings", "OpenDoorBTN": "@HUD/OpenDoor",
      "CloseDoorBTN": "@HUD/CloseDoor", "HandImg": "@HUD/Hand", "panel_OnFuelENd": "@HUD/FuelEnded",
      "panel_Status": "@HUD/Status", "Loading_temp": "@HUD/Loading", "GameplayUI": "@HUD/GameplayUI",
      "icon_Refilling": "@HUD/Refilling", "IMG_RefillBar": "@HUD/FuelBar#Image", "FuelIcon": "@HUD/FuelIcon",
      "FadePanel": "@HUD/Fade", "ControlBtn": "@HUD/GameplayUI/Control", "ImgControl": ["wheel", "arrows"],
      "ReverseForward_Btn": "@HUD/GameplayUI/Gear", "forwardImg": ["forward", "reverse"]}],
   "children": [
     {"name": "Gauge", "active": false, "components": [{"type": "Image", "fillAmount": 0.7}]},
     {"name": "Complete", "active": false, "components": [{"type": "GamePanelS", "gameloding": "@Loader"}]},
     {"name": "Fail", "active": false},
     {"name": "Pause", "active": false, "components": [{"type": "GamePanelS", "gameloding": "@Loader"}]},
     {"name": "Settings", "active": false},
     {"name": "OpenDoor", "active": false},
     {"name": "CloseDoor", "active": false},
     {"name": "Hand", "active": false},
     {"name": "FuelEnded", "active": false},
     {"name": "Status", "active": false},
     {"name": "Loading", "active": false},
     {"name": "GameplayUI", "children": [
        {"name": "Control", "components": [{"type": "Image"}]},
        {"name": "Gear", "components": [{"type": "Image"}]}]},
     {"name": "Refilling", "active": false},
     {"name": "FuelBar", "components": [{"type": "Image"}, {"type": "Animator"}]},
     {"name": "FuelIcon", "components": [{"type": "Animator"}]},
     {"name": "Fade", "active": false}]},
  {"name": "Directions", "components": [{"type": "DirectionUI", "Right": "@Directions/Box/Right",
      "Left": "@Directions/Box/Left", "Straight": "@Directions/Box/Straight", "DirectionsContainer": "@Directions/Box",
      "_Distance": "@Directions/Distance#Text", "_TotalDistance": "@Directions/Total#Text"}],
   "children": [
     {"name": "Box", "active": false, "children": [
        {"name": "Right", "active": false}, {"name": "Left", "active": false}, {"name": "Straight", "active": false}]},
     {"name": "Distance", "active": false, "components": [{"type": "Text"}]},
     {"name": "Total", "components": [{"type": "Text"}]}]},
  {"name": "Bus0", "active": false, "position": [100, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "size": [2, 2, 4]},
      {"type": "CarController", "engineRunning": false, "canControl": false, "fuelAmount": 150, "tankCapacity": 200},
      {"type": "BusTrigger", "Parkwait": 3, "_AnimatedCameraForPark": "@ParkCamera", "CompleteParticle": "@Particle"}],
   "children": [{"name": "Arrow", "components": [{"type": "BusArrow", "_Distance": 50}]}]},
  {"name": "Bus1", "active": false, "position": [200, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "size": [2, 2, 4]},
      {"type": "CarController", "engineRunning": false, "canControl": false, "fuelAmount": 150, "tankCapacity": 200},
      {"type": "BusTrigger", "Parkwait": 3, "_AnimatedCameraForPark": "@ParkCamera", "CompleteParticle": "@Particle"}],
   "children": [{"name": "Arrow", "components": [{"type": "BusArrow", "_Distance": 50}]}]},
  {"name": "ParkCamera", "active": false},
  {"name": "Particle", "active": false},
  {"name": "Sounds", "children": [
     {"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]},
     {"name": "Beep", "components": [{"type": "AudioSource", "playOnAwake": false}]},
     {"name": "Cheer", "components": [{"type": "AudioSource", "playOnAwake": false}]},
     {"name": "Collect", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
  {"name": "Toggles", "children": [
     {"name": "SoundOn", "children": [{"name": "Face"}, {"name": "Mark", "active": false}]},
     {"name": "SoundOff", "children": [{"name": "Face"}, {"name": "Mark", "active": false}]},
     {"name": "Arrows", "children": [{"name": "Face"}, {"name": "Mark", "active": false}]},
     {"name": "Wheel", "children": [{"name": "Face"}, {"name": "Mark", "active": false}]}]},
  {"name": "ParkingMode", "active": false, "children": [
     {"name": "Levels", "components": [{"type": "LevelManager", "Cheers": "@Sounds/Cheer#AudioSource",
         "collect": "@Sounds/Collect#AudioSource"}],
      "children": [
        {"name": "Level0", "active": false, "components": [{"type": "Level",
            "Checkpoints": ["@ParkingMode/Levels/Level0/C0a", "@ParkingMode/Levels/Level0/C0b"],
            "Parkingpoint": "@ParkingMode/Levels/Level0/Bay0", "PlayerPosition": "@ParkingMode/Levels/Level0/Spawn0"}],
         "children": [
           {"name": "Spawn0", "position": [0, 0, 0]},
           {"name": "C0a", "tag": "checkpoint", "position": [0, 0, 80], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 2]}]},
           {"name": "C0b", "tag": "checkpoint", "position": [0, 0, 20], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 2]}]},
           {"name": "Bay0", "tag": "parkpoint", "position": [0, 0, 120], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 6]}]}]},
        {"name": "Level1", "active": false, "components": [{"type": "Level",
            "Parkingpoint": "@ParkingMode/Levels/Level1/Bay1", "PlayerPosition": "@ParkingMode/Levels/Level1/Spawn1"}],
         "children": [
           {"name": "Spawn1", "position": [-50, 0, 0], "rotation": [0, 90, 0]},
           {"name": "Bay1", "tag": "parkpoint", "position": [-30, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 6]}]}]}]}]},
  {"name": "FreeMode", "active": false},
  {"name": "Loader", "active": false, "components": [{"type": "LoadingGame"}]},
  {"name": "Junction", "tag": "chowk", "position": [0, 0, 45], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 4, 30]}]}
]})";

// What every test of a driving scene "1" sets up around its engine: an in-memory progress store,
// a clear log and the content library `lib` reading `contentDir`. One frame is one physics step of
// 0.02 s.
struct DrivingSceneBase : ::testing::Test {
    std::shared_ptr<tb::ContentLibrary> lib;
    tb::PrefStore store;
    tb::Engine engine;

    void useContent(const std::filesystem::path& contentDir) {
        tb::PrefStore::setCurrent(&store);
        tb::Log::clear();
        lib = std::make_shared<tb::ContentLibrary>(contentDir);
        engine.setSceneSource(lib);
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(0.02f);
    }
    void seconds(float s) { step(int(s / 0.02f + 0.5f)); }
    void stepUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) step();
    }
};

// The small driving scene above, written into a folder of its own.
struct DrivingScene : DrivingSceneBase {
    TempDir dir;

    void SetUp() override {
        useContent(dir.path);
        writeDrivingScene(kDrivingScene);
        dir.write("scenes/MainMenu.json", kMenuScene);
    }

    // The driving scene is "1", as in the game, so restart and next reload it.
    void writeDrivingScene(const std::string& json) { dir.write("scenes/1.json", json); }
    // Builds the scene with the progress stored so far (the manager reads it at creation).
    void load() { engine.loadFirstScene("1"); }
    void loadParking(int level, int bus = 0) {
        store.SetInt(Playerprefz::MODE_Current, 0);
        store.SetInt(Playerprefz::LVL_Current, level);
        store.SetInt(Playerprefz::STR_CurrentGun, bus);
        load();
    }

    tb::SceneObject* obj(const char* path) const {
        auto* o = engine.findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool shown(const char* path) const { return obj(path)->activeInHierarchy(); }
    ParkingUI& hud() const { return *ParkingUI::Instance; }
    GamePlayManager& manager() const { return *engine.findObjectOfType<GamePlayManager>(); }
    BusTrigger& trigger() const { return *engine.findObjectOfType<BusTrigger>(); }
    tb::SceneObject* bus() const { return trigger().object(); }
    tb::CarController& car() const { return *bus()->GetComponent<tb::CarController>(); }
    float gauge() const { return hud().ParkedImg->fillAmount; }

    void moveBus(tb::Vec3 to) { bus()->transform().setPosition(to); }
};

}  // namespace tbtest
