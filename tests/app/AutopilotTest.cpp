// The autopilot on the real bus: a CarController on Bullet driven through the scripted-input
// path, over a flat yard with a route of trigger boxes. It collects the checkpoints in turn,
// comes to rest inside the bay and stays there; it does nothing while the game holds the bus.
#include "app/Autopilot.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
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

// A trigger zone: a box turned about the vertical.
SceneObject* triggerBox(Engine& engine, const char* name, Vec3 at, Vec3 size, float yaw) {
    auto* o = engine.createObject(name);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    auto* box = o->AddComponent<BoxCollider>();
    box->setSize(size);
    box->setTrigger(true);
    return o;
}

// A checkpoint that hides itself once the bus touches it, as the game's checkpoints do.
class TestZone : public Component {
    TB_COMPONENT(TestZone)
public:
    bool reached = false;
    void OnTriggerEnter(Collider*) override {
        reached = true;
        object()->SetActive(false);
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

// A parked car: counts the bumps it takes.
class ParkedCar : public Component {
    TB_COMPONENT(ParkedCar)
public:
    int bumps = 0;
    void OnCollisionEnter(const Collision&) override { ++bumps; }
};

// A bay as the game runs it: a short zone at the bay's centre; two seconds after the bus first
// overlaps it the game takes control, so the bus had better stand still by then.
class SettlingBay : public Component {
    TB_COMPONENT(SettlingBay)
public:
    CarController* car = nullptr;
    float settled = 0;  // seconds in the zone, while the game still lets the bus move
    bool inside = false;
    int exits = 0;
    float speedWhenTaken = -1;
    void OnTriggerStay(Collider*) override {
        inside = true;
        if (!car->canControl) return;
        settled += Time::deltaTime();
        if (settled >= 2.0f) {
            speedWhenTaken = car->forwardSpeed();
            car->SetCanControl(false);
        }
    }
    void OnTriggerExit(Collider*) override {
        inside = false;
        ++exits;
        settled = 0;
    }
};

struct AutopilotRun : ::testing::Test {
    Engine engine;
    SceneObject* bus = nullptr;
    CarController* car = nullptr;
    std::vector<SceneObject*> checkpoints;
    SceneObject* bay = nullptr;
    float bayHalfLength = 8;
    std::optional<Vec3> spawn;

    void SetUp() override {
        auto* ground = engine.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->setSize({600, 1, 600});

        bus = engine.createObject("Bus");
        bus->transform().setPosition({0, 1.2f, 0});
        auto* rb = bus->AddComponent<Rigidbody>();
        rb->setMass(12000);
        auto* shell = bus->AddComponent<BoxCollider>();
        shell->setSize({2.55f, 2.9f, 12.0f});
        shell->setCenter({0, 0.8f, 0});
        car = bus->AddComponent<CarController>();

        Autopilot::setGoalSource([this](Engine&) -> std::optional<AutopilotGoal> {
            for (size_t i = 0; i < checkpoints.size(); ++i) {
                if (!checkpoints[i]->activeInHierarchy()) continue;
                AutopilotGoal g;
                g.point = Autopilot::zoneCentre(*checkpoints[i]);
                if (i > 0) g.from = Autopilot::zoneCentre(*checkpoints[i - 1]);
                else if (spawn) g.from = *spawn;
                if (i + 1 < checkpoints.size()) g.after = Autopilot::zoneCentre(*checkpoints[i + 1]);
                else if (bay) g.after = Autopilot::zoneCentre(*bay);
                return g;
            }
            if (!bay) return std::nullopt;
            AutopilotGoal g;
            g.point = Autopilot::zoneCentre(*bay);
            if (!checkpoints.empty()) g.from = Autopilot::zoneCentre(*checkpoints.back());
            g.stopInside = true;
            g.axis = bay->transform().forward();
            g.halfLength = bayHalfLength;
            if (auto* s = bay->GetComponent<SettlingBay>(); s && s->inside && car->canControl)
                g.settleLeft = 2.0f - s->settled;
            return g;
        });
        ASSERT_TRUE(ScenarioHooks::autopilot());
        EXPECT_EQ(ScenarioHooks::autopilot()(true), "");
    }
    void TearDown() override {
        ScenarioHooks::autopilot()(false);
        Autopilot::setGoalSource({});
    }

    SceneObject* zone(const char* name, Vec3 at, Vec3 size, float yaw = 0) {
        return triggerBox(engine, name, at, size, yaw);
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

// A car park: in through the gate from a street to the side, then into a bay between two
// parked cars, 3.6 m wide for a 2.55 m bus, with a wall behind it. The zone is only the bay's
// middle 4 m, so the game starts its two seconds while most of the bus is still outside.
TEST_F(AutopilotRun, ParksBetweenCarsInATightBayBeforeTheGameTakesOver) {
    spawn = Vec3{-14, 1, -20};
    bus->transform().setPosition({-14, 1.2f, -20});
    bus->transform().setEulerAngles({0, 60, 0});
    checkpoint({0, 1, 18});
    bay = zone("Bay", {0, 1, 56}, {1, 3, 4});
    bayHalfLength = 2;
    auto* settling = bay->AddComponent<SettlingBay>();
    settling->car = car;
    std::vector<ParkedCar*> cars;
    auto parked = [&](const char* name, Vec3 at) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(at);
        o->AddComponent<BoxCollider>()->setSize({1.8f, 1.5f, 4.5f});
        cars.push_back(o->AddComponent<ParkedCar>());
    };
    parked("CarLeft", {-2.7f, 0.75f, 58});
    parked("CarRight", {2.7f, 0.75f, 58});
    parked("Wall", {0, 0.6f, 65.5f});
    cars.back()->transform().setLocalScale({30, 1, 0.3f});

    ASSERT_TRUE(runUntil([&] { return !car->canControl; }, 90)) << "the game never took over";
    EXPECT_LT(std::fabs(settling->speedWhenTaken), 0.3f) << "still rolling when the game took over";
    run(4);
    EXPECT_TRUE(settling->inside);
    EXPECT_EQ(settling->exits, 0);
    for (auto* c : cars) EXPECT_EQ(c->bumps, 0) << c->object()->name << " was hit";
    const Vec3 at = bus->transform().position();
    EXPECT_LT(std::fabs(at.x), 0.5f) << "not in the middle of the bay";
    EXPECT_GT(std::fabs(bus->transform().forward().z), 0.995f) << "askew in the bay";
    // The bus's nose (6 m ahead of its centre) well past the bay's middle, its tail clear of the wall.
    EXPECT_GT(at.z, 51.0f) << "stopped short";
    EXPECT_LT(at.z, 59.0f) << "ran on";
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

// A wall across the street: the bus pushes against it, notices it is not moving, backs off and
// tries again; once the wall is gone it drives on to the checkpoint.
TEST_F(AutopilotRun, BacksOffWhenSomethingBlocksTheWay) {
    checkpoint({0, 1, 60});
    auto* wall = engine.createObject("Wall");
    wall->transform().setPosition({0, 1.5f, 25});
    wall->AddComponent<BoxCollider>()->setSize({30, 3, 1});

    bool backedUp = false;
    ASSERT_TRUE(runUntil(
        [&] {
            backedUp = backedUp || car->forwardSpeed() < -0.5f;
            return backedUp;
        },
        40))
        << "kept pushing against the wall";
    EXPECT_LT(bus->transform().position().z, 25.0f);
    wall->SetActive(false);
    EXPECT_TRUE(runUntil([&] { return !checkpoints[0]->activeInHierarchy(); }, 40)) << "did not drive on";
}

TEST_F(AutopilotRun, TurnsRoundForATargetBehind) {
    checkpoint({4, 1, -22});
    ASSERT_TRUE(runUntil([&] { return !checkpoints[0]->activeInHierarchy(); }, 60));
}

}  // namespace

namespace {

using namespace tb;

// A level set of one level made in code: checkpoints listed A, B, C (so revealed C, B, A), a
// bay turned across the street, and a spawn point.
struct LevelTargets : ::testing::Test {
    Engine engine;
    SceneObject* set = nullptr;
    Level* level = nullptr;
    SceneObject *a = nullptr, *b = nullptr, *c = nullptr, *bay = nullptr;

    SceneObject* zone(const char* name, const char* tag, Vec3 at, Vec3 size, float yaw = 0) {
        SceneObject* o = triggerBox(engine, name, at, size, yaw);
        o->tag = tag;
        return o;
    }
    void SetUp() override {
        set = engine.createObject("ParkingLevels");
        auto* manager = set->AddComponent<LevelManager>();
        auto* obj = engine.createObject("Level0");
        obj->SetActive(false);
        level = obj->AddComponent<Level>();
        a = zone("A", "checkpoint", {0, 2, 100}, {12, 4, 3});
        b = zone("B", "checkpoint", {0, 2, 60}, {12, 4, 3});
        c = zone("C", "checkpoint", {0, 2, 20}, {12, 4, 3});
        bay = zone("Bay", "parkpoint", {30, 2, 100}, {1, 3, 4}, 90);
        auto* spawn = engine.createObject("Spawn");
        spawn->transform().setPosition({0, 1, -10});
        level->Checkpoints = {a, b, c};
        level->Parkingpoint = bay;
        level->PlayerPosition = &spawn->transform();
        manager->CurrentLevel = level;
        obj->SetActive(true);  // reveals C
    }
    // What the game does when the bus enters the revealed checkpoint.
    void collect(SceneObject* cp) {
        cp->SetActive(false);
        level->PopNextCheckpoint();
    }
};

float flat(const Vec3& p, const Vec3& q) { return std::hypot(p.x - q.x, p.z - q.z); }

TEST_F(LevelTargets, FollowsTheRevealOrderWithEachRunStartingAtTheTargetBefore) {
    struct Step {
        SceneObject* target;
        Vec3 from;
        std::optional<Vec3> after;
    };
    const Step steps[] = {
        {c, {0, 1, -10}, Vec3{0, 2, 60}},
        {b, {0, 2, 20}, Vec3{0, 2, 100}},
        {a, {0, 2, 60}, Vec3{30, 2, 100}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.target->name);
        auto goal = Autopilot::currentGoal(engine);
        ASSERT_TRUE(goal);
        EXPECT_LT(flat(goal->point, s.target->transform().position()), 0.01f);
        ASSERT_TRUE(goal->from);
        EXPECT_LT(flat(*goal->from, s.from), 0.01f);
        ASSERT_TRUE(goal->after);
        EXPECT_LT(flat(*goal->after, *s.after), 0.01f);
        EXPECT_FALSE(goal->stopInside);
        collect(s.target);
    }
    // The bay: stop inside, entered along its long side (turned 90 degrees: along x).
    auto goal = Autopilot::currentGoal(engine);
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->stopInside);
    EXPECT_LT(flat(goal->point, {30, 0, 100}), 0.01f);
    EXPECT_LT(flat(*goal->from, {0, 0, 100}), 0.01f);
    ASSERT_TRUE(goal->axis);
    EXPECT_GT(std::fabs(goal->axis->x), 0.99f);
    EXPECT_NEAR(goal->halfLength, 2.0f, 0.01f);

    bay->SetActive(false);  // completed: nothing left to drive to
    EXPECT_FALSE(Autopilot::currentGoal(engine));
}

TEST_F(LevelTargets, StopsAtABusStopAmongTheCheckpoints) {
    c->tag = "pickpoint";
    auto goal = Autopilot::currentGoal(engine);
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->stopInside);
    // The doors closed, the game popped the next target; the stop's zone stays where it was.
    level->PopNextCheckpoint();
    goal = Autopilot::currentGoal(engine);
    ASSERT_TRUE(goal);
    EXPECT_LT(flat(goal->point, b->transform().position()), 0.01f);
    EXPECT_FALSE(goal->stopInside);
}

}  // namespace
