// What a running game keeps belongs to its engine: a second engine in the same process starts
// from nothing the first one left, and an engine made inside another leaves the outer one's
// state alone.
#include "support/TempDir.hpp"

#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/device/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tb;

// Leaves a mark in every kind of engine state the game keeps.
void leaveMarks(Engine& engine, ContentLibrary& lib) {
    // No key-up follows, so Space is still held after endFrame, and that held state is what
    // expectMarks reads back through Input::getKey.
    InputFeed::beginFrame();
    InputFeed::keyDown("Space");
    InputFeed::setScreen(640, 480, 72);
    InputFeed::endFrame(1.0f / 60);
    // The values set in this function must differ from what a fresh engine holds, or expectMarks
    // could not tell a leaked mark from a default: gas is 1 against 0, passengers 4 against 0, the
    // time scale 0.5 against 1. A new mark needs a matching line there.
    TouchDrive::gas = 1.0f;
    VehicleManager::setMobileController(MobileController::SteeringWheel);
    VehicleManager::setScriptedInput(1.0f, 0.5f);
    VehicleManager::showFuel = [](float, float) {};
    Playerprefz::RandomMode = true;
    Playerprefz::No_passengers = 4;
    Playerprefz::CurrentTimeScale = 0.0f;
    PrefStore::current().SetInt("LVL_Current", 7);
    DeviceInfo::setInternetReachability(NetworkReachability::NotReachable);
    DeviceInfo::setSystemMemorySize(2048);
    Application::targetFrameRate = 30;
    AudioListener::setVolume(0.2f);
    // Only the address is passed, so both callers declare the library before their engines and it
    // is destroyed after them.
    ContentLibrary::setCurrent(&lib);
    SceneObject* hud = engine.createObject("HUD");
    // The object is already switched off when ParkingUI is added to it, and Instance is assigned
    // by hand.
    hud->SetActive(false);
    ParkingUI::Instance = hud->AddComponent<ParkingUI>();
    Time::setTimeScale(0.5f);
}

// Every mark is there (`marked`) or none is.
void expectMarks(bool marked) {
    EXPECT_EQ(Input::getKey("Space"), marked);
    EXPECT_EQ(Screen::width(), marked ? 640 : 1280);
    EXPECT_EQ(TouchDrive::gas, marked ? 1.0f : 0.0f);
    EXPECT_EQ(VehicleManager::mobileController(),
              marked ? MobileController::SteeringWheel : MobileController::TouchButtons);
    EXPECT_EQ(VehicleManager::scriptedInput().has_value(), marked);
    EXPECT_EQ(bool(VehicleManager::showFuel), marked);
    EXPECT_EQ(Playerprefz::RandomMode, marked);
    EXPECT_EQ(Playerprefz::No_passengers, marked ? 4 : 0);
    EXPECT_EQ(Playerprefz::CurrentTimeScale, marked ? 0.0f : 1.0f);
    EXPECT_EQ(PrefStore::current().HasKey("LVL_Current"), marked);
    EXPECT_EQ(DeviceInfo::internetReachability(),
              marked ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork);
    // Unmarked asks only for some figure other than 2048, so no default memory size is fixed here.
    EXPECT_EQ(DeviceInfo::systemMemorySize() == 2048, marked);
    EXPECT_EQ(Application::targetFrameRate, marked ? 30 : -1);
    EXPECT_EQ(AudioListener::volume(), marked ? 0.2f : 1.0f);
    EXPECT_EQ(ContentLibrary::current() != nullptr, marked);
    EXPECT_EQ(ParkingUI::Instance != nullptr, marked);
    EXPECT_EQ(Time::timeScale(), marked ? 0.5f : 1.0f);
}

TEST(EngineContext, ASecondEngineShowsNothingOfTheFirst) {
    tbtest::TempDir dir;
    ContentLibrary lib(dir.path);
    {
        Engine first;
        leaveMarks(first, lib);
        expectMarks(true);
        // A whole frame runs over the marks, to show that they are lasting state and not something
        // the frame resets.
        first.frame(1.0f / 60);
        expectMarks(true);
    }
    Engine second;
    expectMarks(false);
}

TEST(EngineContext, AnEngineMadeInsideAnotherLeavesTheOuterOnesStateAlone) {
    tbtest::TempDir dir;
    ContentLibrary lib(dir.path);
    Engine outer;
    leaveMarks(outer, lib);
    {
        Engine inner;
        expectMarks(false);
        // 0.25 is neither the fresh 0 nor the outer engine's 1, so a write that reached the outer
        // engine would fail the last check.
        TouchDrive::gas = 0.25f;
    }
    expectMarks(true);
}

}  // namespace

namespace {

TEST(EngineContext, EnginesEndedInAnyOrderLeaveNoEndedOneCurrent) {
    // Whatever was current beforehand, null included, is what must be current again at the end.
    tb::Engine* before = tb::Engine::current();
    auto first = std::make_unique<tb::Engine>();
    auto second = std::make_unique<tb::Engine>();
    EXPECT_EQ(tb::Engine::current(), second.get());
    // A fixture that replaces its engine makes the new one before the old one ends.
    first.reset();
    EXPECT_EQ(tb::Engine::current(), second.get());
    second.reset();
    // The second engine was made while the first was current, but the first is gone by now, so
    // ending the second must reach back past it.
    EXPECT_EQ(tb::Engine::current(), before);
}

}  // namespace
