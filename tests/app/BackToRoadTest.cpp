// Back on the road: a bus wedged off the street (here put there by hand, in a block, on a lawn,
// against the hedge) is put back by the HUD's ROAD button or the R key on the level's route at
// the last target it passed, standing still in drive and facing on along the route, and the
// level is then driven to its end from there; before the first checkpoint it goes back to the
// spawn; after boarding, to where it stood at the bus stop. In free mode it goes into the lane of
// the nearest street. While the game holds the bus the button does nothing.
#include "support/LevelRun.hpp"

#include "app/HeadlessHost.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "gameplay/BackToRoad.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/LevelRoute.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/ui/Button.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using tb::Vec3;

tb::CarController* bus() { return tb::VehicleManager::activePlayerVehicle(); }

BackToRoad* rescue(tb::Engine& e) { return e.findObjectOfType<BackToRoad>(); }

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Wedges the bus somewhere off the road: turned across, inside a block's courtyard.
void strand(const Vec3& at) {
    bus()->transform().setPosition(at);
    bus()->transform().setRotation(glm::angleAxis(glm::radians(137.0f), Vec3(0, 1, 0)));
}

// How the rescue left the bus: where on the route and which way.
struct Placed {
    float offRoute = 1e9f;  // metres from the route
    float along = 0;        // how far along it
    float facingOn = -1;    // the bus's nose against the route's way on, as a cosine
    bool still = false;
    bool inDrive = false;
};

Placed placedOn(const LevelRoute& route) {
    Placed p;
    const Vec3 at = bus()->transform().position();
    p.along = route.progressOf(at, 0, &p.offRoute);
    const float a = std::min(p.along, route.length() - 1.0f);
    const Vec3 way = glm::normalize(flat(route.pointAt(a + 1) - route.pointAt(a)));
    p.facingOn = glm::dot(glm::normalize(flat(bus()->transform().forward())), way);
    p.still = std::fabs(bus()->forwardSpeed()) < 0.05f;
    p.inDrive = !bus()->inReverse();
    return p;
}

const LevelRoute& routeOf(tb::Engine&) {
    return *LevelManager::Instance->CurrentLevel->object()->GetComponent<LevelRoute>();
}

// Runs a level with the standard autopilot; `act` is called every frame until it returns true
// (the test's moment has come and gone). Returns whether the level was completed.
bool playWith(int mode, int level, const std::function<bool(tb::Engine&)>& act) {
    bool done = false;
    const tbtest::LevelRunResult run = tbtest::runLevel({.mode = mode, .level = level}, [&](tb::Engine& e) {
        if (!done) done = act(e);
    });
    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(done) << "the moment never came";
    return run.completed;
}

// The checkpoint the level shows now, if any.
const tb::SceneObject* shownCheckpoint() {
    for (const tb::SceneObject* cp : LevelManager::Instance->CurrentLevel->Checkpoints)
        if (cp && cp->activeInHierarchy()) return cp;
    return nullptr;
}

int passedCount() {
    const auto& cps = LevelManager::Instance->CurrentLevel->Checkpoints;
    int shown = -1;
    for (size_t i = 0; i < cps.size(); ++i)
        if (cps[i]->activeInHierarchy()) shown = int(i);
    return shown < 0 ? int(cps.size()) : int(cps.size()) - 1 - shown;
}

Vec3 zoneCentre(const tb::SceneObject& o) {
    const tb::Collider* c = o.GetComponentInChildren<tb::Collider>(true);
    return c ? c->transform().transformPoint(c->center()) : o.transform().position();
}

TEST(BackToRoad, TheButtonPutsAStuckBusOnTheRouteAtTheLastCheckpointPassedAndTheLevelGoesOn) {
    const tb::SceneObject* passed = nullptr;
    const bool completed = playWith(tbtest::kParking, 5, [&](tb::Engine& e) {
        if (!bus() || !bus()->canControl || passedCount() < 2) return false;
        // The second checkpoint is behind: remember it, and the one shown now.
        const auto& cps = LevelManager::Instance->CurrentLevel->Checkpoints;
        const tb::SceneObject* shown = shownCheckpoint();
        for (size_t i = 0; i < cps.size(); ++i)
            if (cps[i] == shown) passed = cps[i + 1];
        strand({-120, 1.5f, 40});  // on the lawn of the park block, turned across
        e.frame(tb::HeadlessHost::kFrame);
        tb::SceneObject* button = e.find("Canvas/GameplayUI/BackToRoad/Button");
        EXPECT_NE(button, nullptr);
        if (button) {
            EXPECT_TRUE(button->GetComponent<tb::Button>()->tap());
        }
        const Placed p = placedOn(routeOf(e));
        EXPECT_LT(p.offRoute, 0.5f);
        const float at = routeOf(e).progressOf(zoneCentre(*passed), 0);
        EXPECT_NEAR(p.along, at, 1.0f) << "at the checkpoint passed last";
        EXPECT_GT(p.facingOn, 0.99f) << "facing on along the route";
        EXPECT_TRUE(p.still);
        EXPECT_TRUE(p.inDrive);
        EXPECT_EQ(shownCheckpoint(), shown) << "the next target is still the one to reach";
        EXPECT_EQ(rescue(e)->uses, 1);
        return true;
    });
    EXPECT_TRUE(completed) << "and the level is driven to its end from there";
}

TEST(BackToRoad, TheKeyDoesItTooAndBeforeTheFirstCheckpointItIsTheSpawn) {
    const bool completed = playWith(tbtest::kParking, 3, [&](tb::Engine& e) {
        if (!bus() || !bus()->canControl) return false;
        const tb::Transform& spawn = *LevelManager::Instance->CurrentLevel->PlayerPosition;
        strand({-100, 1.5f, -20});
        // A press as the window's host gives it: down for one frame, then up.
        tb::InputFeed::beginFrame();
        tb::InputFeed::keyDown("R");
        e.frame(tb::HeadlessHost::kFrame);
        tb::InputFeed::keyUp("R");
        tb::InputFeed::beginFrame();
        tb::InputFeed::beginFrame();
        EXPECT_EQ(rescue(e)->uses, 1);
        EXPECT_LT(glm::distance(flat(bus()->transform().position()), flat(spawn.position())), 0.3f);
        EXPECT_GT(glm::dot(bus()->transform().forward(), spawn.forward()), 0.99f);
        return true;
    });
    EXPECT_TRUE(completed);
}

TEST(BackToRoad, AfterBoardingTheBusGoesBackToWhereItStoodAtTheStop) {
    const bool completed = playWith(tbtest::kPickDrop, 2, [&](tb::Engine& e) {
        // The doors have closed on the passengers: the stop is passed, the next target shown.
        if (!bus() || !bus()->canControl || !Playerprefz::PassengerPicked) return false;
        const tb::Transform& stand = ParkingUI::Instance->BusStandPos.at(2)->transform();
        strand({-60, 1.5f, 40});
        rescue(e)->Rescue();
        EXPECT_LT(glm::distance(flat(bus()->transform().position()), flat(stand.position())), 0.3f);
        EXPECT_GT(glm::dot(bus()->transform().forward(), stand.forward()), 0.99f);
        return true;
    });
    EXPECT_TRUE(completed);
}

TEST(BackToRoad, WhileTheGameHoldsTheBusItDoesNothing) {
    playWith(tbtest::kParking, 1, [&](tb::Engine& e) {
        // The bay's hold: the game has the bus.
        if (!bus() || bus()->canControl || !LevelManager::Instance->CurrentLevel->Parkingpoint->activeInHierarchy())
            return false;
        const Vec3 before = bus()->transform().position();
        rescue(e)->Rescue();
        EXPECT_EQ(bus()->transform().position(), before);
        EXPECT_EQ(rescue(e)->uses, 0);
        return true;
    });
}

TEST(BackToRoad, InFreeModeTheBusGoesIntoTheLaneOfTheNearestStreet) {
    tbtest::LevelGame game;
    game.start("1");
    game.startLevel(tbtest::kFree, 0, 0);
    tb::ScenarioHooks::autopilot()(false);
    tb::Engine& e = game.engine();
    ASSERT_TRUE(e.find("Canvas/MissionPanel")->GetComponent<tb::Button>()->tap());
    for (int i = 0; i < 600 && !bus()->canControl; ++i) e.frame(tb::HeadlessHost::kFrame);
    ASSERT_TRUE(bus()->canControl);
    const struct {
        Vec3 at;
        float yaw;
        Vec3 expected;  // where it stands after
        float expectedYaw;
    } cases[] = {
        // In a block, heading about north: the street to its east, in the northbound lane.
        {{-100, 1.5f, 40}, 10, {-78.5f, 1.05f, 40}, 0},
        // In a block, heading about east: the street to its south, in the eastbound lane.
        {{30, 1.5f, -70}, 100, {30, 1.05f, -81.5f}, 90},
        // On the pavement against the north hedge, heading about west.
        {{150, 1.5f, 171}, 260, {150, 1.05f, 161.5f}, 270},
    };
    for (const auto& c : cases) {
        strand(c.at);
        bus()->transform().setRotation(glm::angleAxis(glm::radians(c.yaw), Vec3(0, 1, 0)));
        e.frame(tb::HeadlessHost::kFrame);
        rescue(e)->Rescue();
        const Vec3 p = bus()->transform().position(), f = bus()->transform().forward();
        EXPECT_NEAR(p.x, c.expected.x, 0.05f) << fmt::format("from ({}, {})", c.at.x, c.at.z);
        EXPECT_NEAR(p.z, c.expected.z, 0.05f) << fmt::format("from ({}, {})", c.at.x, c.at.z);
        float yaw = glm::degrees(std::atan2(f.x, f.z));
        if (yaw < 0) yaw += 360;
        EXPECT_NEAR(yaw, c.expectedYaw, 0.5f) << fmt::format("from ({}, {})", c.at.x, c.at.z);
        EXPECT_TRUE(StreetMap::find()->drivable(p.x, p.z));
    }
}

}  // namespace
