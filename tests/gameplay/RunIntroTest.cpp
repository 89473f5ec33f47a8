// The start of a run: the mission panel's texts, its tap or its own 4-second close, and the start
// lights' count-in, which runs in real time and so also while the game is paused.
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/InstructionPannel.hpp"
#include "gameplay/Signals.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>

namespace {

struct RunIntro : ::testing::Test {
    tb::Engine engine;
    tb::PrefStore store;
    tb::SceneObject* panelObj = nullptr;
    tb::SceneObject* lightsObj = nullptr;
    InstructionPannel* panel = nullptr;
    Signals* signals = nullptr;
    std::vector<tb::SceneObject*> lamps;

    tb::CarController* car = nullptr;

    void SetUp() override {
        tb::PrefStore::setCurrent(&store);
        tb::Log::clear();
    }
    void TearDown() override {}

    tb::Text* label(const char* name, tb::SceneObject* parent) {
        return engine.createObject(name, parent)->AddComponent<tb::Text>();
    }
    // The panel and the lights, both hidden; the lights beep through the manager's first clip.
    void build(float waitforlight = 1.0f) {
        // The manager keeps the scene's mode and leaves the store alone, so the panel reads the
        // stored values as they are.
        auto* managerObj = engine.createObject("Manager");
        managerObj->SetActive(false);
        auto* beep = engine.createObject("Beep");
        beep->AddComponent<tb::AudioSource>()->playOnAwake = false;
        auto* manager = managerObj->AddComponent<GamePlayManager>();
        manager->Audio_Clip = {beep, nullptr, nullptr, nullptr};
        manager->TestMode = manager->Testvehicle = true;
        manager->_Mode = Mode(-1);
        managerObj->SetActive(true);

        // The player's bus, waiting for control.
        auto* busObj = engine.createObject("Bus");
        busObj->SetActive(false);
        car = busObj->AddComponent<tb::CarController>();
        car->canControl = false;
        car->engineRunning = false;
        busObj->SetActive(true);

        lightsObj = engine.createObject("Lights");
        lightsObj->SetActive(false);
        for (const char* n : {"Red", "Amber", "Green"}) lamps.push_back(engine.createObject(n, lightsObj));
        signals = lightsObj->AddComponent<Signals>();
        signals->lights = lamps;
        signals->waitforlight = waitforlight;

        panelObj = engine.createObject("Mission");
        panelObj->SetActive(false);
        panel = panelObj->AddComponent<InstructionPannel>();
        panel->ModeNameText = label("Mode", panelObj);
        panel->MissionNoText = label("Mission", panelObj);
        panel->InstructionText = label("Text", panelObj);
        panel->MissionNoText->text = "untouched";
        panel->ModeNameText->text = "untouched";
        panel->Instructions = {"Park the bus", "Drive around", "Pick and drop"};
        panel->SignalPannel = lightsObj;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    int lit() const {
        int which = -1, n = 0;
        for (size_t i = 0; i < lamps.size(); ++i)
            if (lamps[i]->activeSelf()) which = int(i), ++n;
        return n == 1 ? which : -1 - n;
    }
};

struct MissionCase {
    int mode, level;
    const char* modeName;
    const char* mission;
    const char* instruction;
};
struct MissionTexts : RunIntro, ::testing::WithParamInterface<MissionCase> {};

TEST_P(MissionTexts, NameTheModeAndTheOneBasedMission) {
    const MissionCase c = GetParam();
    store.SetInt(Playerprefz::MODE_Current, c.mode);
    store.SetInt(Playerprefz::LVL_Current, c.level);
    build();
    panelObj->SetActive(true);
    EXPECT_EQ(panel->ModeNameText->text, c.modeName);
    EXPECT_EQ(panel->MissionNoText->text, c.mission);
    EXPECT_EQ(panel->InstructionText->text, c.instruction);
}

INSTANTIATE_TEST_SUITE_P(RunIntro, MissionTexts,
                         ::testing::Values(MissionCase{0, 0, "PARKING MODE", "Mission No 1", "Park the bus"},
                                           MissionCase{1, 3, "FREE MODE", "", "Drive around"},
                                           MissionCase{2, 4, "PICK & DROP MODE", "Mission No 5", "Pick and drop"},
                                           // What a broken store will be played as.
                                           MissionCase{5, 2, "PARKING MODE", "Mission No 3", "Park the bus"},
                                           MissionCase{0, 12, "PARKING MODE", "Mission No 10", "Park the bus"},
                                           MissionCase{2, -4, "PICK & DROP MODE", "Mission No 1", "Pick and drop"}));

TEST_F(RunIntro, ThePanelClosesByItselfAfterFourSecondsAndOpensTheLights) {
    build();
    panelObj->SetActive(true);
    frames(195);  // 3.9 s
    EXPECT_TRUE(panelObj->activeSelf());
    EXPECT_FALSE(lightsObj->activeSelf());
    EXPECT_FALSE(car->canControl);
    frames(10);
    EXPECT_FALSE(panelObj->activeSelf());
    EXPECT_TRUE(lightsObj->activeSelf());
    EXPECT_TRUE(car->canControl) << "closing by itself hands the bus over at once";
}

TEST_F(RunIntro, ATapBeforeFourSecondsMakesTheScheduledCloseDoNothing) {
    build();
    panelObj->SetActive(true);
    frames(50);
    panel->TapToC();
    EXPECT_TRUE(panel->_ischeck);
    EXPECT_TRUE(lightsObj->activeSelf());
    frames(190);  // 3.8 s of lights: the 4 s close has passed and done nothing
    EXPECT_FALSE(car->canControl) << "the bus waits for the lights";
    frames(210);  // the lights finish and hide themselves; the 4 s close must not bring them back
    EXPECT_FALSE(lightsObj->activeSelf());
    EXPECT_FALSE(panelObj->activeSelf());
    EXPECT_TRUE(car->canControl) << "the lights hand the bus over";
}

TEST_F(RunIntro, AFirstCheckPanelWaitsForTheTap) {
    build();
    panel->_FirstCheck = true;
    panelObj->SetActive(true);
    frames(300);
    EXPECT_TRUE(panelObj->activeSelf());
    EXPECT_FALSE(lightsObj->activeSelf());
    EXPECT_FALSE(car->canControl);
}

TEST_F(RunIntro, TheLightsCountInOnRealTimeEvenWhilePaused) {
    build(0.5f);
    tb::Time::setTimeScale(0);
    lightsObj->SetActive(true);
    EXPECT_EQ(lit(), 0);
    frames(45);  // 0.9 s: lamp 0 stays two intervals
    EXPECT_EQ(lit(), 0);
    frames(10);  // 1.1 s
    EXPECT_EQ(lit(), 1);
    frames(25);  // 1.6 s
    EXPECT_EQ(lit(), 2);
    EXPECT_FALSE(car->canControl);
    frames(25);  // 2.1 s: done, the panel hides itself
    EXPECT_FALSE(lightsObj->activeSelf());
    EXPECT_TRUE(car->canControl);

    lightsObj->SetActive(true);  // each showing starts over from lamp 0
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(signals->light, 0);
}

TEST_F(RunIntro, ZeroIntervalLightsFinishWithinAFewFrames) {
    build(0);
    lightsObj->SetActive(true);
    frames(5);
    EXPECT_FALSE(lightsObj->activeSelf());
}

}  // namespace
