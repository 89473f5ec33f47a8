// One physics step of a town-sized scene: the bus driving circles through trigger zones among
// 400 static boxes (buildings, kerbs, parked cars). Each benchmark frame is one 0.02 s frame of
// game time, which holds exactly one physics step: the bus's FixedUpdate (inputs, wheel model,
// fuel), the Bullet step and the trigger bookkeeping.
#include "BenchMain.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// Counts what the zones hear, so the benchmark can show the bus really passes through them.
class ZoneCounter : public tb::Component {
    TB_COMPONENT(ZoneCounter)
public:
    static inline long events = 0;
    void OnTriggerEnter(tb::Collider*) override { ++events; }
    void OnTriggerExit(tb::Collider*) override { ++events; }
};

void buildTown(tb::Engine& engine, int boxes, int zones) {
    auto* ground = engine.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->AddComponent<tb::BoxCollider>()->setSize({1000, 1, 1000});

    // A grid of blocks around a clear square in the middle where the bus drives its circles.
    int placed = 0;
    for (int gx = -12; gx <= 12 && placed < boxes; ++gx)
        for (int gz = -12; gz <= 12 && placed < boxes; ++gz) {
            if (std::abs(gx) <= 2 && std::abs(gz) <= 2) continue;
            auto* o = engine.createObject("Block" + std::to_string(placed));
            o->transform().setPosition({gx * 16.0f, 2.0f + float(placed % 3), gz * 16.0f});
            o->transform().setEulerAngles({0, float(placed * 7 % 90), 0});
            o->AddComponent<tb::BoxCollider>()->setSize({8.0f + float(placed % 5), 4.0f + float(placed % 3) * 2, 8.0f});
            ++placed;
        }

    // A third of the zones lie on the bus's circle (checkpoints it keeps crossing); the rest are
    // junctions and bays elsewhere in the town.
    for (int i = 0; i < zones; ++i) {
        auto* z = engine.createObject("Zone" + std::to_string(i));
        z->tag = "checkpoint";
        if (i < zones / 3) {
            const float a = float(i) / float(zones / 3) * 6.2832f;
            z->transform().setPosition({11.0f * std::sin(a), 1.5f, 11.0f * std::cos(a)});
        } else {
            z->transform().setPosition({float(i % 10) * 16.0f - 72.0f + 8.0f, 1.5f, float(i / 10) * 48.0f - 88.0f});
        }
        auto* c = z->AddComponent<tb::BoxCollider>();
        c->setTrigger(true);
        c->setSize({6, 3, 6});
        z->AddComponent<ZoneCounter>();
    }
}

tb::CarController* addBus(tb::Engine& engine) {
    auto* bus = engine.createObject("Bus");
    bus->transform().setPosition({0, 1.1f, -10});
    bus->transform().setEulerAngles({0, 90, 0});
    bus->AddComponent<tb::Rigidbody>()->setMass(12000);
    auto* box = bus->AddComponent<tb::BoxCollider>();
    box->setCenter({0, 0.8f, 0});
    box->setSize({2.55f, 2.9f, 12});
    auto* car = bus->AddComponent<tb::CarController>();
    car->fuelConsumptionRate = 0;
    return car;
}

}  // namespace

static void PhysicsStepBus400Boxes30Zones(benchmark::State& state) {
    tb::VehicleManager::reset();
    {
        tb::Engine engine;
        buildTown(engine, 400, 30);
        tb::CarController* car = addBus(engine);
        tb::VehicleManager::setScriptedInput(0.5f, 1.0f, 0.0f);  // full lock: circles in the clear square
        for (int i = 0; i < 500; ++i) engine.frame(0.02f);       // up to speed, pairs established
        ZoneCounter::events = 0;
        const uint64_t before = tb::PhysicsSystem::find(engine)->steps();
        for (auto _ : state) engine.frame(0.02f);
        const uint64_t steps = tb::PhysicsSystem::find(engine)->steps() - before;
        state.counters["steps/frame"] = double(steps) / double(state.iterations());
        state.counters["zone events"] = double(ZoneCounter::events);
        state.counters["bus km/h"] = double(car->speedKmh());
    }
    tb::VehicleManager::reset();
}
BENCHMARK(PhysicsStepBus400Boxes30Zones)->Unit(benchmark::kMicrosecond);

TB_BENCHMARK_MAIN()
