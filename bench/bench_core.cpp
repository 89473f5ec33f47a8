// The engine's frame loop and scene building.
#include "BenchMain.hpp"
#include "platform/core/Engine.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public tb::Component {
    TB_COMPONENT(Spinner)
    float speed = 30;
    float angle = 0;
    void Update() override { angle += speed * tb::Time::deltaTime(); }
    // Never returns, so a started sequence stays with the engine; at 60 frames a second the 0.25 s
    // wait spans about 15 frames, and in most frames it is only pending.
    tb::Routine Tick() {
        for (;;) co_await tb::WaitForSeconds{0.25f};
    }
};

}  // namespace

// Only speed is exposed to scene data; angle starts at 0 in each new Spinner.
TB_REGISTER_TYPE(Spinner) { TB_FIELD(speed); }

static void FrameWith1000UpdatesAnd200Sequences(benchmark::State& state) {
    tb::Engine engine;
    for (int i = 0; i < 1000; ++i) {
        auto* s = engine.createObject("S" + std::to_string(i))->AddComponent<Spinner>();
        if (i < 200) s->StartCoroutine(s->Tick());
    }
    // Untimed, so that first-frame work stays out of the measurement.
    engine.frame(1.0f / 60);
    for (auto _ : state) engine.frame(1.0f / 60);
    state.counters["sequences"] = double(engine.runningRoutines());
}
BENCHMARK(FrameWith1000UpdatesAnd200Sequences)->Unit(benchmark::kMicrosecond);

namespace {
struct MemorySource : tb::SceneSource {
    nlohmann::json objects;
    void build(tb::Engine& engine, tb::Scene& scene) override {
        tb::buildObjects(engine, scene, nullptr, objects, "bench", "/objects", nullptr, false, true);
    }
    // Accepts any name, because the one scene in memory answers for all.
    bool has(const std::string&) const override { return true; }
};
}  // namespace

static void Build2000ObjectSceneFromJson(benchmark::State& state) {
    // Must come before the load, which looks up "Spinner" by its type name.
    tb::registerType<Spinner>(tb::TypeRegistry::get());
    // 200 groups of ten, each with a component and a reference to a sibling.
    nlohmann::json objects = nlohmann::json::array();
    for (int g = 0; g < 200; ++g) {
        nlohmann::json group = {
            {"name", "G" + std::to_string(g)}, {"position", {g, 0, 0}}, {"children", nlohmann::json::array()}};
        // The outermost braces make an array of one object; without them the two pairs would
        // become the object itself.
        group["components"] = {{{"type", "Spinner"}, {"speed", g}}};
        for (int k = 0; k < 9; ++k)
            group["children"].push_back({{"name", "C" + std::to_string(k)},
                                         {"rotation", {0, k * 10, 0}},
                                         {"components", {{{"type", "Spinner"}, {"speed", k}}}}});
        objects.push_back(group);
    }
    const std::string text = objects.dump();
    for (auto _ : state) {
        // Built and destroyed inside the loop, so each pass starts empty and teardown is timed
        // too.
        tb::Engine engine;
        auto src = std::make_shared<MemorySource>();
        src->objects = nlohmann::json::parse(text);  // parsing counts: the game reads text files
        engine.setSceneSource(src);
        engine.loadFirstScene("bench");
        benchmark::DoNotOptimize(engine.objects().size());
    }
}
BENCHMARK(Build2000ObjectSceneFromJson)->Unit(benchmark::kMillisecond);

TB_BENCHMARK_MAIN()
