// The autopilot on the real bus: a CarController on Bullet driven through the scripted-input
// path, over a flat yard with a route of trigger boxes. It collects the checkpoints in turn,
// comes to rest inside the bay and stays there; it does nothing while the game holds the bus.
#include "app/Autopilot.hpp"
#include "app/ScenarioHooks.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tb;

// A checkpoint that hides itself once the bus touches it, as the game's checkpoints do.
class TestZone : public Component {
    TB_COMPONENT(TestZone)
public:
    bool reached = false;
    void OnTriggerEnter(Collider*) override {
        reached = true;
        gameObject()->SetActive(false);
    }
};

// Counts the physics steps the bus spends overlapping the bay.
class BayZone : public Component {
    TB_COMPONENT(BayZone)
public:
    int staySteps = 0;
    int exits = 0;
    void OnTriggerStay(Collider*) override { ++staySteps; }
    void OnTriggerExit(Collider*) override { ++exits; }
};

struct AutopilotRun : ::testing::Test {
    Engine engine;
    SceneObject* bus = nullptr;
    CarController* car = nullptr;
    std::vector<SceneObject*> checkpoints;
    SceneObject* bay = nullptr;

    void SetUp() override {
        VehicleManager::reset();
        auto* ground = engine.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {600, 1, 600};

        bus = engine.createObject("Bus");
        bus->transform().setPosition({0, 1.2f, 0});
        auto* rb = bus->AddComponent<Rigidbody>();
        rb->mass = 12000;
        auto* shell = bus->AddComponent<BoxCollider>();
        shell->size = {2.55f, 2.9f, 12.0f};
        shell->center = {0, 0.8f, 0};
        car = bus->AddComponent<CarController>();

        Autopilot::setGoalSource([this](Engine&) -> std::optional<AutopilotGoal> {
            for (size_t i = 0; i < checkpoints.size(); ++i) {
                if (!checkpoints[i]->activeInHierarchy()) continue;
                AutopilotGoal g;
                g.point = Autopilot::zoneCentre(*checkpoints[i]);
                if (i + 1 < checkpoints.size()) g.after = Autopilot::zoneCentre(*checkpoints[i + 1]);
                else if (bay) g.after = Autopilot::zoneCentre(*bay);
                return g;
            }
            if (!bay) return std::nullopt;
            AutopilotGoal g;
            g.point = Autopilot::zoneCentre(*bay);
            g.stopInside = true;
            g.axis = bay->transform().forward();
            g.halfLength = 8;
            return g;
        });
        ASSERT_TRUE(ScenarioHooks::autopilot());
        EXPECT_EQ(ScenarioHooks::autopilot()(true), "");
    }
    void TearDown() override {
        ScenarioHooks::autopilot()(false);
        Autopilot::setGoalSource({});
        VehicleManager::reset();
    }

    SceneObject* zone(const char* name, Vec3 at, Vec3 size, float yaw = 0) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = true;
        return o;
    }
    void checkpoint(Vec3 at) {
        auto* o = zone("Checkpoint", at, {8, 4, 3});
        o->AddComponent<TestZone>();
        checkpoints.push_back(o);
    }

    // Frames of the headless host: the frame hook first, then the engine's frame.
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            ScenarioHooks::beforeFrame()();
            engine.frame(1.0f / 60.0f);
        }
    }
    template <class Done>
    bool runUntil(Done done, float limit) {
        for (int i = 0; i < int(limit * 60); ++i) {
            if (done()) return true;
            ScenarioHooks::beforeFrame()();
            engine.frame(1.0f / 60.0f);
        }
        return done();
    }
    float flatDistance(Vec3 a, Vec3 b) const { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(AutopilotRun, DrivesTheRouteAndComesToRestInsideTheBay) {
    checkpoint({0, 1, 45});
    checkpoint({35, 1, 75});   // a right turn
    checkpoint({35, 1, 120});  // and back onto a straight
    bay = zone("Bay", {35, 1, 165}, {4, 3, 16});
    auto* bayZone = bay->AddComponent<BayZone>();

    ASSERT_TRUE(runUntil([&] { return !checkpoints.back()->activeInHierarchy(); }, 90)) << "route not driven";
    for (auto* cp : checkpoints) EXPECT_TRUE(cp->GetComponent<TestZone>()->reached);

    ASSERT_TRUE(runUntil([&] { return bayZone->staySteps > 0 && std::fabs(car->forwardSpeed()) < 0.05f; }, 60))
        << "never stood in the bay";
    EXPECT_EQ(Autopilot::driver().mode(), AutopilotDriver::Mode::Holding);
    const Vec3 stopped = bus->transform().position();
    EXPECT_LT(flatDistance(stopped, bay->transform().position()), 3.0f);
    // Straight in the bay, not across it.
    EXPECT_GT(std::fabs(bus->transform().forward().z), 0.97f);

    run(5);
    EXPECT_EQ(bayZone->exits, 0);
    EXPECT_LT(flatDistance(bus->transform().position(), stopped), 0.2f) << "did not hold still";
}

TEST_F(AutopilotRun, DoesNothingWhileTheGameHoldsTheBusAndLetsGoWhenSwitchedOff) {
    checkpoint({0, 1, 60});
    car->SetCanControl(false);
    run(3);
    EXPECT_LT(flatDistance(bus->transform().position(), {0, 0, 0}), 0.3f);
    ASSERT_TRUE(VehicleManager::scriptedInput());
    EXPECT_GT(VehicleManager::scriptedInput()->throttle, 0.0f) << "it keeps asking, the bus ignores it";

    car->SetCanControl(true);
    ASSERT_TRUE(runUntil([&] { return !checkpoints[0]->activeInHierarchy(); }, 30));

    ScenarioHooks::autopilot()(false);
    EXPECT_FALSE(VehicleManager::scriptedInput());
}

TEST_F(AutopilotRun, TurnsRoundForATargetBehind) {
    checkpoint({4, 1, -22});
    ASSERT_TRUE(runUntil([&] { return !checkpoints[0]->activeInHierarchy(); }, 60));
}

}  // namespace
