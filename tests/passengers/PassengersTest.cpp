// The crowd, the figures and the doors in the game's own driving scene, with the steps of the
// stop and the drop point driven by hand: boarding once per figure, how many set off, idle roles,
// the seated figures going from the back at the drop point, the doors' completion coming from the
// end of their "close" clip (and doing nothing at the stop), and the drop walk's end.
#include "support/DrivingSceneFixture.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/BusTrigger.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingScreen.hpp"
#include "passengers/DropPassenger.hpp"
#include "passengers/PublicManager.hpp"
#include "passengers/passengerController.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The game's own driving scene, in pick-and-drop level 0.
struct PickDropScene : tbtest::DrivingSceneBase {
    // The mode and the level go into the store before the scene loads, so that its start-up
    // already finds them there. Two steps then pass before a test body runs.
    void SetUp() override {
        useContent(TB_SOURCE_CONTENT);
        store.SetInt(Playerprefz::MODE_Current, 2);
        store.SetInt(Playerprefz::LVL_Current, 0);
        engine.loadFirstScene("1");
        step(2);
    }

    // These helpers dereference the static instances without a check, so they hold only once SetUp
    // has loaded the scene. The first test asserts two of the pointers before it uses them.
    busDoors& doors() { return *busDoors::instance; }
    PublicManager& crowd() { return *PublicManager::instance; }
    ParkingUI& hud() { return *ParkingUI::Instance; }
    BusTrigger& trigger() { return *doors().object()->GetComponent<BusTrigger>(); }
    tb::SceneObject* member(size_t i) { return crowd().Allpublic.at(i)->object(); }
    // at(0) throws when the place has no collider, which fails the test instead of handing a null
    // to OnTriggerEnter.
    tb::Collider* zone(tb::SceneObject* place) { return place->GetComponentsInChildren<tb::Collider>(true).at(0); }
    // One flag per seat in the order of Sittingpeoples, so a comparison checks which seats are
    // taken as well as how many.
    std::vector<bool> seated() {
        std::vector<bool> out;
        for (auto* s : doors().Sittingpeoples) out.push_back(s->activeSelf());
        return out;
    }
};

TEST_F(PickDropScene, TheStopHasItsCrowdAndTheBusItsDoors) {
    ASSERT_NE(busDoors::instance, nullptr);
    ASSERT_NE(PublicManager::instance, nullptr);
    EXPECT_EQ(crowd().Allpublic.size(), 10u);
    for (auto* w : crowd().Allpublic) EXPECT_NE(w, nullptr);
    EXPECT_EQ(doors().doorAnims, doors().object()->GetComponent<tb::Animator>());
    for (bool on : seated()) EXPECT_FALSE(on);
}

TEST_F(PickDropScene, AFigureEnteringTheBoardingZoneTwiceBoardsOnce) {
    Playerprefz::No_passengers = 4;
    doors().Enterpeople->SetActive(true);
    // The trigger call is made by hand, with no walk and no physics, so the second entry is
    // certain to happen.
    auto* figure = member(0)->GetComponent<passengerController>();
    figure->OnTriggerEnter(zone(doors().Enterpeople));
    figure->OnTriggerEnter(zone(doors().Enterpeople));
    EXPECT_EQ(doors()._Enterspeople, 1);
    // Boarding shows the first of seven seated figures and hides the walking one. A second count
    // would give 2 and a second true.
    EXPECT_EQ(seated(), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_FALSE(member(0)->activeSelf());
    auto* walker = member(0)->GetComponent<tb::PathWalker>();
    EXPECT_TRUE(walker->reverse) << "its next walk runs the path back from the door";
}

TEST_F(PickDropScene, NFourStartsTheFirstFiveOfTheCrowd) {
    // The paths are set before the walk starts; StarWalk here only gets the number.
    crowd().SetPassengerPathforBus();
    crowd().StarWalk(4);
    EXPECT_EQ(Playerprefz::No_passengers, 4);
    // N is the index of the last walker, not their number: 4 sends members 0 to 4, which is five
    // figures. The loop covers the whole crowd, so members 5 to 9 must be standing still. The
    // other tests rest on the same rule when they set 4 and board five.
    for (size_t i = 0; i < crowd().Allpublic.size(); ++i) {
        EXPECT_EQ(crowd().Allpublic[i]->isMoving(), i <= 4) << "member " << i;
        auto* anim = member(i)->GetComponent<tb::Animator>();
        EXPECT_EQ(anim->currentStateName() == "walk", i <= 4) << "member " << i;
    }
}

TEST_F(PickDropScene, AtTheDropPointNoNewBoardersSetOff) {
    crowd().SetPassengerPathforBus();
    // With the passengers already picked up, StartWalking must take the drop-off way and send
    // nobody towards the bus.
    Playerprefz::PassengerPicked = true;
    Playerprefz::No_passengers = 5;
    crowd().StartWalking();
    seconds(1);
    EXPECT_EQ(Playerprefz::No_passengers, 5) << "no new N";
    for (auto* w : crowd().Allpublic) EXPECT_FALSE(w->isMoving());
    // The clock is now at 2.1 s, just past the first figure's 2 s. The second still stands, so
    // they come out one by one and not as a group.
    seconds(1.1f);
    EXPECT_TRUE(crowd().Allpublic[0]->isMoving()) << "the first comes out 2 s after the doors open";
    EXPECT_FALSE(crowd().Allpublic[1]->isMoving());
}

TEST_F(PickDropScene, AFigureWithBothIdleRolesListens) {
    auto* figure = member(0)->GetComponent<passengerController>();
    figure->Listen = true;
    figure->Talk = true;
    // Start is called again by hand because it is what turns the two flags into an idle clip. With
    // both set, Listen wins; with Talk alone, either talk clip will do.
    figure->Start();
    EXPECT_EQ(member(0)->GetComponent<tb::Animator>()->currentStateName(), "listen");
    figure->Listen = false;
    figure->Start();
    const std::string talk = member(0)->GetComponent<tb::Animator>()->currentStateName();
    EXPECT_TRUE(talk == "talk1" || talk == "talk2") << talk;
}

TEST_F(PickDropScene, DoorsClosedAtTheStopCompleteNothing) {
    Playerprefz::No_passengers = 4;
    // With N at 4 the fifth call fills the bus, and that call brings the button and sets
    // PassengerPicked.
    for (int i = 0; i < 5; ++i) doors().OnEnterPeople();
    EXPECT_TRUE(hud().CloseDoorBTN->activeSelf()) << "the fifth boarder brings the close-doors button";
    EXPECT_TRUE(Playerprefz::PassengerPicked);
    hud().closeDoors();
    EXPECT_TRUE(hud().GameplayUI->activeSelf()) << "the driving controls come back with the bus";
    EXPECT_TRUE(tb::VehicleManager::activePlayerVehicle()->canControl);
    // In the drop-off test below, the banner comes about 1 s after closing and the final panel
    // within 3.2 s. Four seconds are therefore enough for a wrong completion to show, and the
    // panel and the stored unlock would still reveal it once the banner had gone.
    seconds(4);
    EXPECT_FALSE(hud().panel_Status->activeSelf());
    EXPECT_FALSE(hud().GameCompletePanel->activeSelf());
    EXPECT_EQ(store.GetInt("LVL_Unlocked2", 0), 0);
}

// Five aboard at the drop point; four get off, one after the other.
TEST_F(PickDropScene, TheDropOffHidesSeatsFromTheBackAndTheCloseClipCompletesTheLevel) {
    Playerprefz::No_passengers = 4;
    for (int i = 0; i < 5; ++i) doors().OnEnterPeople();
    hud().closeDoors();
    // The first closing has to run out while GameCompleted is still false. If the flag were set
    // earlier, the end of this clip could complete the level before anyone got off.
    seconds(2);
    Playerprefz::GameCompleted = true;  // the bus stands in the drop zone
    std::vector<std::vector<bool>> after;
    for (size_t k = 0; k < 4; ++k) {
        // Each figure is entered in the list before its walk is enabled, and the k-th one must
        // then be heading for the k-th drop point.
        trigger().characterlistl.push_back(member(k));
        member(k)->GetComponent<DropPassenger>()->setEnabled(true);
        doors().OnPeopleExit();
        after.push_back(seated());
        EXPECT_EQ(member(k)->GetComponent<DropPassenger>()->target, &trigger().DropPoint[k]->transform());
    }
    using S = std::vector<bool>;
    // Seats 0 to 4 were taken. Each exit clears the highest one still shown, first seat 4 and then
    // 3, until only seat 0 is left after the fourth.
    EXPECT_EQ(after[0], (S{true, true, true, true, false, false, false}));
    EXPECT_EQ(after[1], (S{true, true, true, false, false, false, false}));
    EXPECT_EQ(after[2], (S{true, true, false, false, false, false, false}));
    EXPECT_EQ(after[3], (S{true, false, false, false, false, false, false}));
    // The fourth exit ends the drop-off, since N is 4, although a fifth passenger is still seated.
    EXPECT_TRUE(doors()._ischeck);
    EXPECT_TRUE(trigger()._Complete);
    EXPECT_EQ(store.GetString("Hand", ""), "Yes");
    // The doors close by themselves; the end of their "close" clip completes the level.
    EXPECT_TRUE(doors().doorAnims->isPlaying("close"));
    // The checks at 0.9 s and 1.1 s close in on the end of the clip, so completion can come
    // neither with the start of the closing nor long after it.
    seconds(0.9f);
    EXPECT_FALSE(hud().panel_Status->activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(hud().panel_Status->activeSelf()) << "the status banner comes as the doors have closed";
    // The unlock is stored and the pick-up flag cleared by the time the banner is up, before the
    // final panel appears.
    EXPECT_EQ(store.GetInt("LVL_Unlocked2", 0), 1);
    EXPECT_FALSE(Playerprefz::PassengerPicked);
    seconds(2.1f);
    EXPECT_FALSE(hud().panel_Status->activeSelf());
    EXPECT_TRUE(hud().GameCompletePanel->activeSelf());
}

TEST_F(PickDropScene, ADropTargetWhereTheFigureStandsEndsTheWalkAtOnce) {
    auto* walk = member(0)->GetComponent<DropPassenger>();
    tb::SceneObject* here = engine.createObject("Here");
    // The distance to the target is zero, so a single step must both notice the arrival and count
    // it, with no movement before it.
    here->transform().setPosition(member(0)->transform().position());
    trigger().characterlistl.push_back(member(0));
    walk->target = &here->transform();
    walk->setEnabled(true);
    step();
    EXPECT_TRUE(walk->_ischeck);
    EXPECT_EQ(trigger().count, 1);
    EXPECT_TRUE(tb::Log::contains("Reach Postion"));
}

TEST_F(PickDropScene, ASecondOpenDoorsTapBeforeTheDoorsOpenSendsNobodyTwice) {
    hud().showOpendoors(nullptr);
    hud().OpenDoors();
    // The second tap falls inside the first one's 1 s wait. If it restarted the wait, the doors
    // would open at 1.5 s and the check at 1.1 s would fail.
    seconds(0.5f);
    hud().OpenDoors();
    seconds(0.6f);
    EXPECT_TRUE(doors().doorAnims->isPlaying("open")) << "1 s after the first tap";
    const int n = Playerprefz::No_passengers;
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 6);
    seconds(1);
    int moving = 0;
    // Figures that have already arrived count too, as a short walk may be over by now. The total
    // must be N + 1, for example five figures for N = 4.
    for (auto* w : crowd().Allpublic) moving += w->isMoving() || w->finished();
    EXPECT_EQ(Playerprefz::No_passengers, n);
    EXPECT_EQ(moving, n + 1);
}

}  // namespace
