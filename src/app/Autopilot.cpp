#include "app/Autopilot.hpp"

#include "app/scenario/ScenarioHooks.hpp"
#include "gameplay/BusTrigger.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/LevelRoute.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/ui/Button.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace tb {

namespace {

struct State {
    bool enabled = false;
    Autopilot::GoalSource source;
    AutopilotDriver driver;
    AutopilotInput last;
    double lastTime = -1;
    // The bay's settling countdown as last seen, to tell that it is running (it only runs
    // while the bus is inside the bay).
    const BusTrigger* trigger = nullptr;
    float lastTimei = 0;
    // The careful driver.
    Autopilot::Profile profile = Autopilot::Profile::Standard;
    const LevelRoute* route = nullptr;
    float progress = 0;                                     // metres along the route driven so far
    std::deque<std::pair<double, AutopilotInput>> decided;  // waiting out the reaction time
    float steer = 0;                                        // the wheel as the driver has turned it
    // The beginner: the steering key it holds, and its stop short of the final zone or stop.
    int key = 0;  // -1 left, 0 none, 1 right
    double keySince = -1;
    enum class Short { Approaching, Stopping, Waiting, Done } shortStop = Short::Approaching;
    double shortSince = 0;
    Vec3 shortGoal{0, 0, 0};
};

// The careful driver's manner.
constexpr double kReaction = 0.3;     // seconds from seeing to doing
constexpr float kSteerRate = 1.8f;    // wheel units per second it can turn the wheel
constexpr float kTurnIn = 9.0f;       // metres before a corner it starts to turn
constexpr float kHumanCruise = 8.3f;  // m/s, 30 km/h
constexpr float kHumanCorner = 3.0f;
constexpr float kHumanDecel = 2.2f;  // it leaves its braking late, then brakes firmly

// The beginner's manner.
constexpr double kNoviceReaction = 0.35;
constexpr double kNoviceKeyHold = 0.15;   // a key, once pressed or let go, stays so this long at least
constexpr float kNoviceKeySlack = 0.12f;  // wheel this close to what it wants is close enough
constexpr float kNoviceTurnIn = 5.0f;     // it turns in late, so it goes wide round the corners
constexpr float kNoviceCruise = 7.0f;     // m/s, 25 km/h
constexpr float kNoviceCorner = 3.0f;
constexpr float kNoviceDecel = 3.0f;      // it brakes later still, and harder
constexpr float kNoviceShortOf = 1.5f;    // it stops with its nose this far before the zone
constexpr float kNoviceStopDecel = 2.5f;  // the braking it judges that stop with
constexpr double kNoviceLook = 1.0;       // seconds it stands there before it goes on
constexpr float kNoviceCreep = 1.0f;      // m/s, the last metres in

bool followsRoute(Autopilot::Profile p) { return p == Autopilot::Profile::Human || p == Autopilot::Profile::Novice; }

void useProfile(State& s) {
    AutopilotDriver fresh;
    if (s.profile == Autopilot::Profile::Human) {
        fresh.cruiseSpeed = kHumanCruise;
        fresh.cornerSpeed = kHumanCorner;
        fresh.planningDecel = kHumanDecel;
    } else if (s.profile == Autopilot::Profile::Novice) {
        fresh.cruiseSpeed = kNoviceCruise;
        fresh.cornerSpeed = kNoviceCorner;
        fresh.planningDecel = kNoviceDecel;
    }
    s.driver = fresh;
}

State& state() {
    static State s;
    return s;
}

const Collider* triggerOf(const SceneObject& zone) {
    const Collider* any = nullptr;
    for (const Collider* c : zone.GetComponentsInChildren<Collider>(true)) {
        if (c->isTrigger()) return c;
        if (!any) any = c;
    }
    return any;
}

// A component the autopilot may use this frame. The singletons it reads forget themselves when
// they are destroyed, and a component's object lives at least as long as the component, so this
// needs no search of the engine's objects (which would cost a walk of the whole town every frame).
bool live(Engine&, const Component* c) {
    return c && c->object() && !c->destroyPending() && c->object()->activeInHierarchy();
}

// The final zone's long axis and half length, from its box.
void zoneAxis(const SceneObject& zone, AutopilotGoal& goal) {
    const auto* box = dynamic_cast<const BoxCollider*>(triggerOf(zone));
    if (!box) return;
    const Transform& t = box->transform();
    const Vec3 scale = t.lossyScale();
    const float sx = std::fabs(box->size().x * scale.x), sz = std::fabs(box->size().z * scale.z);
    if (std::fabs(sx - sz) < 0.5f) {
        goal.halfLength = std::max(sx, sz) * 0.5f;
        return;  // square: any way in will do
    }
    goal.axis = sx > sz ? t.right() : t.forward();
    goal.halfLength = std::max(sx, sz) * 0.5f;
}

// How far the bus's solid body reaches ahead of its centre.
float busHalfLength(const CarController& car) {
    float half = 0;
    for (const Collider* c : car.object()->GetComponentsInChildren<Collider>(false))
        if (const auto* box = dynamic_cast<const BoxCollider*>(c); box && !box->isTrigger())
            half = std::max(half, box->center().z + box->size().z * 0.5f);
    return half > 0 ? half : 6.0f;
}

// The bus's trigger component: on the bus, else the one in the scene. Found by its registered
// name, as scripts and content find components.
const BusTrigger* busTrigger(Engine& engine, const SceneObject& bus) {
    if (Component* c = bus.getComponentByTypeName(BusTrigger::kTypeName)) return static_cast<BusTrigger*>(c);
    for (Component* c : engine.allComponents())
        if (c->typeName() == BusTrigger::kTypeName && live(engine, c)) return static_cast<BusTrigger*>(c);
    return nullptr;
}

// At a bus stop or the drop point, as a player would: once the bus stands still for the doors,
// open them; once everybody is aboard, close them.
void pressDoorButtons(Engine& engine, const CarController& car) {
    ParkingUI* hud = ParkingUI::Instance;
    if (!live(engine, hud)) return;
    auto press = [](SceneObject* o) {
        if (!o || !o->activeInHierarchy()) return false;
        auto* button = o->GetComponent<Button>();
        return button && button->canTap() && button->tap();
    };
    // A player reads the stop's dialog to its end before reaching for the doors.
    const bool reading = hud->FadePanel && hud->FadePanel->activeInHierarchy();
    const Rigidbody* body = car.body();
    if (body && body->isKinematic() && !reading && !hud->IsInvoking("Delay")) press(hud->OpenDoorBTN);
    press(hud->CloseDoorBTN);
}

}  // namespace

void Autopilot::setProfile(Profile profile) {
    State& s = state();
    s.profile = profile;
    useProfile(s);
}

Autopilot::Profile Autopilot::profile() { return state().profile; }

std::optional<Autopilot::Profile> Autopilot::profileNamed(const std::string& name) {
    if (name == "on" || name == "standard") return Profile::Standard;
    if (name == "human") return Profile::Human;
    if (name == "novice") return Profile::Novice;
    return std::nullopt;
}

void Autopilot::setEnabled(bool on) {
    State& s = state();
    if (on && !s.enabled) {
        s.driver.reset();
        s.route = nullptr;
        s.progress = 0;
        s.decided.clear();
        s.steer = 0;
        s.key = 0;
        s.keySince = -1;
        s.shortStop = State::Short::Approaching;
        s.lastTime = -1;
        s.trigger = nullptr;
    }
    if (!on && s.enabled) VehicleManager::clearScriptedInput();
    s.enabled = on;
}

bool Autopilot::enabled() { return state().enabled; }
void Autopilot::setGoalSource(GoalSource source) { state().source = std::move(source); }
AutopilotDriver& Autopilot::driver() { return state().driver; }
const AutopilotInput& Autopilot::lastInput() { return state().last; }

Vec3 Autopilot::zoneCentre(const SceneObject& zone) {
    if (const Collider* c = triggerOf(zone)) return c->transform().transformPoint(c->center());
    return zone.transform().position();
}

std::optional<AutopilotGoal> Autopilot::currentGoal(Engine& engine) {
    LevelManager* set = LevelManager::Instance;
    if (!live(engine, set) || !set->CurrentLevel || !live(engine, set->CurrentLevel)) return std::nullopt;
    const Level& level = *set->CurrentLevel;
    const auto& cps = level.Checkpoints;
    // The checkpoints come last listed first, so the run to checkpoint i starts at checkpoint
    // i + 1, the first one at the spawn point, and the run to the bay at checkpoint 0.
    auto runFrom = [&](size_t next) -> std::optional<Vec3> {
        if (next < cps.size() && cps[next]) return zoneCentre(*cps[next]);
        if (next >= cps.size() && level.PlayerPosition) return level.PlayerPosition->position();
        return std::nullopt;
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        const SceneObject* cp = cps[i];
        if (!cp || !cp->activeInHierarchy()) continue;
        AutopilotGoal goal;
        goal.point = zoneCentre(*cp);
        goal.from = runFrom(i + 1);
        // A bus stop among the checkpoints is not driven through: the bus stops in it for the
        // doors, and the game pops the next target once they close.
        const Collider* zone = triggerOf(*cp);
        if ((zone ? zone->object()->tag : cp->tag) == "pickpoint") {
            goal.stopInside = true;
            zoneAxis(*cp, goal);
            return goal;
        }
        // The stack's top is revealed next; the final target after the last checkpoint.
        const SceneObject* next = !level.STKcheckpoints.empty() ? level.STKcheckpoints.top() : level.Parkingpoint;
        if (next) goal.after = zoneCentre(*next);
        return goal;
    }
    const SceneObject* bay = level.Parkingpoint;
    if (!bay || !bay->activeInHierarchy()) return std::nullopt;
    AutopilotGoal goal;
    goal.point = zoneCentre(*bay);
    goal.from = runFrom(0);
    goal.stopInside = true;
    zoneAxis(*bay, goal);
    return goal;
}

namespace {

// The careful driver's next point: the next corner of the level's route before the current
// target, turned into some metres early so the bus sweeps round it in its lane; else the target,
// approached along the route's last straight.
std::optional<AutopilotGoal> alongTheRoute(Engine& engine, const AutopilotBus& bus, AutopilotGoal goal) {
    State& s = state();
    LevelManager* set = LevelManager::Instance;
    const LevelRoute* route =
        live(engine, set) && set->CurrentLevel ? set->CurrentLevel->object()->GetComponent<LevelRoute>() : nullptr;
    if (route != s.route) {
        s.route = route;
        s.progress = 0;
    }
    if (!route || route->points.size() < 2) return goal;
    s.progress = std::max(s.progress, route->progressOf(bus.position, s.progress));
    const float target = route->progressOf(goal.point, s.progress);
    const float turnIn = s.profile == Autopilot::Profile::Novice ? kNoviceTurnIn : kTurnIn;
    for (size_t i = 1; i + 1 < route->points.size(); ++i) {
        const float corner = route->vertexAlong(i);
        if (corner >= target - 0.5f) break;
        if (corner - turnIn <= s.progress) {
            // Past the turn-in point of this corner: on along the next leg.
            goal.from = route->points[i];
            continue;
        }
        AutopilotGoal toCorner;
        toCorner.point = route->points[i];
        toCorner.from = route->points[i - 1];
        toCorner.after = route->points[i + 1];
        return toCorner;
    }
    if (!goal.from) goal.from = route->points.front();
    return goal;
}

// What it decided a reaction time ago is what its hands and feet do now.
AutopilotInput reacted(State& s, const AutopilotInput& decided, double now, double reaction) {
    s.decided.emplace_back(now, decided);
    AutopilotInput act = s.last;
    while (!s.decided.empty() && now - s.decided.front().first >= reaction) {
        act = s.decided.front().second;
        s.decided.pop_front();
    }
    return act;
}

// The beginner comes to a stop with its nose short of the final zone (or the bus stop), looks,
// and then creeps the last metres in.
void stopShort(State& s, const AutopilotBus& bus, const std::optional<AutopilotGoal>& goal, float busHalfLength,
               AutopilotInput& act, double now) {
    if (!goal || !goal->stopInside) return;
    if (glm::length(goal->point - s.shortGoal) > 0.5f) {
        s.shortGoal = goal->point;
        s.shortStop = State::Short::Approaching;
    }
    const Vec3 d{bus.position.x - goal->point.x, 0.0f, bus.position.z - goal->point.z};
    const float along = goal->axis ? std::fabs(glm::dot(d, *goal->axis)) : glm::length(d);
    const float noseToZone = along - goal->halfLength - busHalfLength;
    switch (s.shortStop) {
        case State::Short::Approaching: {
            if (noseToZone < 0.0f) {
                s.shortStop = State::Short::Done;  // already there: nothing to stop short of
                break;
            }
            const float v = std::max(0.0f, bus.speed);
            const bool forward = s.driver.mode() == AutopilotDriver::Mode::Forward && bus.speed > 0.3f;
            if (forward && bus.canControl && noseToZone < kNoviceShortOf + v * v / (2.0f * kNoviceStopDecel))
                s.shortStop = State::Short::Stopping;
            break;
        }
        case State::Short::Stopping:
            if (std::fabs(bus.speed) < 0.1f) {
                s.shortStop = State::Short::Waiting;
                s.shortSince = now;
            }
            break;
        case State::Short::Waiting:
            if (now - s.shortSince >= kNoviceLook) s.shortStop = State::Short::Done;
            break;
        case State::Short::Done: break;
    }
    if (s.shortStop == State::Short::Stopping || s.shortStop == State::Short::Waiting) {
        act.throttle = 0.0f;
        act.brake = 1.0f;
    } else if (s.shortStop == State::Short::Done && bus.speed > kNoviceCreep && act.throttle > 0.0f) {
        act.throttle = 0.0f;
        act.brake = std::max(act.brake, 0.3f);
    }
}

// Keys, not a wheel: it presses toward the turn it wants while the wheels have too little of
// it, lets go once they have too much (the key steering brings them back), and keeps a key
// pressed or let go at least a moment.
int pressKeys(State& s, float wanted, float wheels, double now) {
    int key = s.key;
    if (std::fabs(wanted) < 0.08f) key = 0;
    else {
        const float side = wanted > 0.0f ? 1.0f : -1.0f;
        if (side * (wanted - wheels) > kNoviceKeySlack) key = int(side);
        else if (side * (wheels - wanted) > kNoviceKeySlack) key = 0;
    }
    if (key != s.key && (s.keySince < 0 || now - s.keySince >= kNoviceKeyHold)) {
        s.key = key;
        s.keySince = now;
    }
    return s.key;
}

}  // namespace

void Autopilot::frame(Engine& engine) {
    State& s = state();
    if (!s.enabled) return;
    CarController* car = VehicleManager::activePlayerVehicle();
    if (!car || !live(engine, car)) return;

    const double now = engine.time().time;
    const float dt = s.lastTime < 0 ? 0.0f : float(std::max(0.0, now - s.lastTime));
    s.lastTime = now;

    const Transform& t = car->transform();
    AutopilotBus bus;
    bus.position = t.position();
    bus.forward = t.forward();
    bus.speed = car->forwardSpeed();
    bus.canControl = car->canControl;
    float comZ = 0;
    if (const Rigidbody* body = car->body()) comZ = body->centerOfMass().z;
    bus.rearAxle = comZ + car->tuning.rearAxleZ;
    bus.wheelbase = car->tuning.frontAxleZ - car->tuning.rearAxleZ;
    bus.maxSteerDegrees = car->tuning.maxSteerDegrees;

    std::optional<AutopilotGoal> goal = s.source ? s.source(engine) : currentGoal(engine);
    // The final zone as the game has it, before a route-follower swaps it for a corner ahead.
    const std::optional<AutopilotGoal> finalGoal = goal;
    if (followsRoute(s.profile) && goal && !s.source) goal = alongTheRoute(engine, bus, *goal);
    if (goal && goal->stopInside) {
        // The bay's countdown runs only while the bus is inside it; then the bus must be still
        // before it ends, because the game takes control and lets it roll.
        const BusTrigger* trigger = busTrigger(engine, *car->object());
        if (trigger != s.trigger) {
            s.trigger = trigger;
            s.lastTimei = trigger ? trigger->timei : 0.0f;
        }
        if (trigger && trigger->Parked && !trigger->CallOnce) {
            if (trigger->timei > 0 && trigger->timei < s.lastTimei) goal->settleLeft = trigger->timei;
            s.lastTimei = trigger->timei;
        }
    }

    pressDoorButtons(engine, *car);
    AutopilotInput in = s.driver.drive(bus, goal, dt);
    if (s.profile == Profile::Human) {
        AutopilotInput act = reacted(s, in, now, kReaction);
        const float turn = kSteerRate * dt;
        s.steer = std::clamp(act.steer, s.steer - turn, s.steer + turn);
        act.steer = s.steer;
        in = act;
    }
    if (s.profile == Profile::Novice) {
        AutopilotInput act = reacted(s, in, now, kNoviceReaction);
        stopShort(s, bus, finalGoal, busHalfLength(*car), act, now);
        s.last = act;
        VehicleManager::setScriptedInput(act.throttle, float(pressKeys(s, act.steer, car->currentSteer, now)),
                                         act.brake, true);
        return;
    }
    s.last = in;
    VehicleManager::setScriptedInput(s.last.throttle, s.last.steer, s.last.brake);
}

// Scripts reach the autopilot through the scenario hooks; every host runs the frame hook.
void Autopilot::installHooks() {
    ScenarioHooks::autopilot() = [](bool on) -> std::string {
        Autopilot::setEnabled(on);
        return {};
    };
    ScenarioHooks::autopilotProfile() = [](const std::string& name) -> std::string {
        const std::optional<Autopilot::Profile> named = Autopilot::profileNamed(name);
        if (!named) return "no autopilot profile \"" + name + "\" (standard, human or novice)";
        const Autopilot::Profile p = *named;
        if (p != Autopilot::profile()) {
            Autopilot::setEnabled(false);  // a new driver starts afresh
            Autopilot::setProfile(p);
        }
        return {};
    };
    ScenarioHooks::beforeFrame() = [] {
        if (Engine* e = Engine::current()) Autopilot::frame(*e);
    };
}

}  // namespace tb
