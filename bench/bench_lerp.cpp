// 100 lerp owners moving at once: the cost of one frame of the engine when every owner is in a
// looping run (global time, look-at, 8 points each), as the town's traffic is.
#include "motion/LerpPathScript.hpp"
#include "motion/LerpPointData.hpp"
#include "platform/core/Engine.hpp"

#include "BenchMain.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void LerpOwnersMoving(benchmark::State& state) {
    const int owners = int(state.range(0));
    tb::Engine engine;
    for (int i = 0; i < owners; ++i) {
        auto* car = engine.createObject("Car" + std::to_string(i));
        car->transform().setPosition({float(i) * 10, 0, 0});
        auto* holder = engine.createObject("Holder", car);
        auto* s = car->AddComponent<LerpPathScript>();
        s->LerpHolder = holder;
        s->m_loop = true;
        s->m_lookAtNextPoint = true;
        s->m_lerpTime = 8 + float(i % 5);
        // A closed square, two points a side, ending where it began.
        const tb::Vec3 corners[8] = {{0, 0, 5},  {0, 0, 10}, {5, 0, 10}, {10, 0, 10},
                                     {10, 0, 5}, {10, 0, 0}, {5, 0, 0},  {0, 0, 0}};
        for (int k = 0; k < 8; ++k) {
            auto* p = engine.createObject(s->pointName(k + 1), holder);
            p->AddComponent<LerpPointData>();
            p->transform().setLocalPosition(corners[k]);
            s->m_LerpPoints.push_back(p);
        }
    }
    for (int i = 0; i < 2; ++i) engine.frame(kFrame);
    for (auto* s : engine.findObjectsOfType<LerpPathScript>()) s->StartLerp();
    for (int i = 0; i < 10; ++i) engine.frame(kFrame);
    for (auto _ : state) engine.frame(kFrame);
    state.counters["owners"] = double(owners);
    state.counters["sequences"] = double(engine.runningRoutines());
}

}  // namespace

BENCHMARK(LerpOwnersMoving)->Arg(100)->Unit(benchmark::kMicrosecond);

TB_BENCHMARK_MAIN()
