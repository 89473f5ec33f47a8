// A boarding crowd: 30 walkers going back and forth along door paths.
#include "BenchMain.hpp"
#include "platform/core/Engine.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kCrowd = 30;
constexpr float kFrame = 1.0f / 60.0f;

struct Crowd {
    tb::Engine engine;
    tb::SceneObject* bus = nullptr;
    std::vector<tb::PathWalker*> walkers;

    // Two door paths of eight waypoints on the bus, from the kerb to the aisle. With `bodies`
    // every walker has a rigid body without gravity and a trigger capsule, and the doors have
    // their zones, as the passengers in the game do.
    explicit Crowd(bool bodies) {
        bus = engine.createObject("Bus");
        if (bodies) {
            auto* rb = bus->AddComponent<tb::Rigidbody>();
            rb->SetKinematic(true);
            bus->AddComponent<tb::BoxCollider>()->setSize({2.6f, 3.0f, 12.0f});
        }
        tb::PathContainer* paths[2];
        for (int d = 0; d < 2; ++d) {
            const float z = d == 0 ? 4.0f : -3.0f;
            auto* p = engine.createObject(d == 0 ? "FrontDoorPath" : "BackDoorPath", bus);
            paths[d] = p->AddComponent<tb::PathContainer>();
            for (int i = 0; i < 8; ++i) {
                auto* w = engine.createObject("W" + std::to_string(i), p);
                w->transform().setLocalPosition({8.0f - float(i), 0.0f, z + 0.3f * float(i % 2)});
            }
            if (bodies) {
                auto* zone = engine.createObject("DoorZone", bus);
                zone->transform().setLocalPosition({2.0f, 0.0f, z});
                auto* c = zone->AddComponent<tb::BoxCollider>();
                c->setSize({1.0f, 3.0f, 1.5f});
                c->setTrigger(true);
                zone->tag = "enterbus";
            }
        }
        for (int i = 0; i < kCrowd; ++i) {
            auto* man = engine.createObject("Passenger" + std::to_string(i));
            man->transform().setPosition({9.0f + 0.2f * float(i % 6), 0.0f, -4.0f + 0.3f * float(i)});
            if (bodies) {
                man->AddComponent<tb::Rigidbody>()->SetUseGravity(false);
                auto* c = man->AddComponent<tb::CapsuleCollider>();
                c->setRadius(0.3f);
                c->setHeight(1.8f);
                c->setTrigger(true);
            }
            auto* w = man->AddComponent<tb::PathWalker>();
            w->SetPathContainer(paths[i % 2]);
            w->speed = 1.2f + 0.02f * float(i);
            w->StartMoving();
            walkers.push_back(w);
        }
        engine.frame(kFrame);
    }

    // Whoever got to the end of the path turns round and walks it again.
    void keepWalking() {
        for (tb::PathWalker* w : walkers) {
            if (!w->finished()) continue;
            w->reverse = !w->reverse;
            w->startPoint = w->reverse ? int(w->waypoints.size()) : 0;
            w->StartMoving();
        }
    }
};

void report(benchmark::State& state, const Crowd& crowd) {
    int moving = 0;
    for (const tb::PathWalker* w : crowd.walkers) moving += w->isMoving() ? 1 : 0;
    state.counters["walkers"] = double(crowd.walkers.size());
    state.counters["moving"] = double(moving);
}

}  // namespace

// The walkers alone: path following and facing, no physics.
static void FrameWith30Walkers(benchmark::State& state) {
    Crowd crowd(false);
    for (auto _ : state) {
        crowd.keepWalking();
        crowd.engine.frame(kFrame);
    }
    report(state, crowd);
}
BENCHMARK(FrameWith30Walkers)->Unit(benchmark::kMicrosecond);

// As in the game: each walker a body with a trigger capsule going through the door zones of a
// bus that rolls on while they walk its paths.
static void FrameWith30WalkerBodiesOnARollingBus(benchmark::State& state) {
    Crowd crowd(true);
    for (auto _ : state) {
        crowd.bus->transform().translate({0.0f, 0.0f, 2.0f * kFrame});
        crowd.keepWalking();
        crowd.engine.frame(kFrame);
    }
    report(state, crowd);
}
BENCHMARK(FrameWith30WalkerBodiesOnARollingBus)->Unit(benchmark::kMicrosecond);
TB_BENCHMARK_MAIN()
