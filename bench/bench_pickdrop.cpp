// Pick-and-drop mode, headless: a crowd of ten (the game's own figures) walking the door paths
// of a bus that rolls on for two seconds and then stands, until all ten have boarded: the cost of
// one frame of their walkers, animators and trigger capsules against the door zones. The
// autopilot through a whole pick-and-drop level is in bench_autopilot.
#include "BenchMain.hpp"
#include "app/HeadlessHost.hpp"
#include "gameplay/busDoors.hpp"
#include "passengers/passengerController.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A bus with its two door paths and boarding zones, and ten figures on the pavement beside it.
std::string crowdScene() {
    // Each figure is one JSON object, with a comma put before all but the first so the list stays
    // valid. For k = 5 the position is x = 5.5 + 0.5 * 1 = 6.0 and z = -4.5 + 5 = 0.5, so the ten
    // stand in staggered columns one metre apart along the bus.
    std::string members;
    for (int k = 0; k < 10; ++k) {
        members += std::string(k ? "," : "") + R"({"template": "Passenger)" + std::to_string(k) + R"(", "name": "M)" +
            std::to_string(k) + R"(", "position": [)" + std::to_string(5.5 + 0.5 * (k % 4)) + ", 0.08, " +
            std::to_string(-4.5 + k) + "]}";
    }
    // Path points and zones are placed relative to the bus. Its height of 1.1 less 1.02 puts the
    // points at 0.08, level with the figures' feet. Each zone spans x 1.6 to 2.6, so a path's Step
    // at 2.0 lies inside it while its Kerb at 3.7 lies outside.
    return R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Bus", "position": [0, 1.1, 0], "components": [
     {"type": "Rigidbody", "isKinematic": true, "mass": 12000},
     {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [2.55, 2.9, 12]},
     {"type": "busDoors", "Enterpeople": "@Bus/Enter",
      "path_forRightside": "@Bus/Front#PathContainer", "path_forBackDoorRight": "@Bus/Back#PathContainer"}],
   "children": [
     {"name": "Front", "components": [{"type": "PathContainer"}], "children": [
        {"name": "Kerb", "position": [3.7, -1.02, 4.7]}, {"name": "Step", "position": [2.0, -1.02, 4.7]}]},
     {"name": "Back", "components": [{"type": "PathContainer"}], "children": [
        {"name": "Kerb", "position": [3.7, -1.02, -2.4]}, {"name": "Step", "position": [2.0, -1.02, -2.4]}]},
     {"name": "Enter", "children": [
        {"name": "ZoneFront", "tag": "enterbus", "position": [2.1, 0, 4.7],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1.6]}]},
        {"name": "ZoneBack", "tag": "enterbus", "position": [2.1, 0, -2.4],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1.6]}]}]}]},
  {"name": "Crowd", "children": [)" +
        members + "]}]}";
}

// One iteration is one frame, not one boarding, so a run may end with the crowd partly aboard. The
// library may call this several times while it settles the iteration count, so each call builds
// its own content folder and scene.
void CrowdBoarding(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("townbus-bench-crowd-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    // The scene names these ten templates, so they must be in the folder's own templates
    // directory. Overwriting matters because copy_file otherwise throws on a file that already
    // exists.
    for (int k = 0; k < 10; ++k) {
        const std::string name = "Passenger" + std::to_string(k) + ".json";
        fs::copy_file(fs::path(TB_SOURCE_CONTENT) / "templates" / name, dir / "templates" / name,
                      fs::copy_options::overwrite_existing);
    }
    // The temporary stream closes at the end of this statement, so the scene is fully on disk
    // before the library is made.
    std::ofstream(dir / "scenes/Crowd.json") << crowdScene();
    auto lib = std::make_shared<tb::ContentLibrary>(dir);
    tb::ContentLibrary::setCurrent(lib.get());
    tb::PrefStore store;
    tb::PrefStore::setCurrent(&store);
    {
        tb::Engine engine;
        engine.setSceneSource(lib);
        engine.loadFirstScene("Crowd");
        engine.frame(tb::HeadlessHost::kFrame);
        Playerprefz::No_passengers = 100;  // nobody calls for the close-doors button here
        tb::SceneObject* bus = engine.find("Bus");
        tb::SceneObject* crowd = engine.find("Crowd");
        busDoors* doors = bus ? bus->GetComponent<busDoors>() : nullptr;
        if (!bus || !crowd || !doors) {
            state.SkipWithError("the crowd scene did not build");
            return;
        }
        std::vector<tb::SceneObject*> members;
        std::vector<tb::Vec3> spots;
        // Each spot shares its index with its figure and is taken once, so every reset measures
        // from the same place and the shifts never add up.
        for (tb::Transform* t : crowd->transform().children()) {
            members.push_back(t->object());
            spots.push_back(t->position());
        }
        long long frames = 0, boardings = 0;
        int step = 0;
        auto reset = [&] {
            // The bus starts 4 m back and rolls 120 * 2/60 = 4 m, ending at z = 0 where the scene
            // placed it.
            bus->transform().setPosition({0, 1.1f, -4.0f});
            // The count ends a round when it reaches the crowd's size, so a stale ten would end
            // the next round after one frame.
            doors->_Enterspeople = 0;
            for (size_t i = 0; i < members.size(); ++i) {
                tb::SceneObject* m = members[i];
                m->SetActive(true);
                m->transform().setPosition(spots[i] + tb::Vec3(0, 0, -4.0f));
                m->GetComponent<passengerController>()->flag = true;
                auto* w = m->GetComponent<tb::PathWalker>();
                // Forget the place on the path it boarded from, or the walk would start there.
                w->SetPathContainer(nullptr);
                w->StopMoving();
                w->reverse = false;
                w->startPoint = 0;
                // Odd figures take the back door and even ones the front, five each.
                w->SetPathContainer(i % 2 ? doors->path_forBackDoorRight : doors->path_forRightside);
                w->StartMoving();
                m->GetComponent<passengerController>()->StartWalking();
            }
            step = 0;
        };
        reset();
        for (auto _ : state) {
            // Rolling on at 2 m/s for two seconds, then standing.
            if (step < 120) bus->transform().setPosition(bus->transform().position() + tb::Vec3(0, 0, 2.0f / 60));
            engine.frame(tb::HeadlessHost::kFrame);
            ++frames;
            ++step;
            // A round that is still short after 1201 frames counts as stuck, which keeps the loop
            // from spinning on without a result.
            if (doors->_Enterspeople >= int(members.size()) || step > 1200) {
                state.PauseTiming();
                if (doors->_Enterspeople < int(members.size())) {
                    // After an error is reported, a range-based benchmark loop has to be left
                    // explicitly.
                    state.SkipWithError("the crowd did not board");
                    break;
                }
                ++boardings;
                reset();
                state.ResumeTiming();
            }
        }
        state.counters["boardings"] = double(boardings);
        // Short runs may finish no boarding, hence the guard against dividing by zero. Frames of
        // an unfinished last round count too: 1000 frames with 2 boardings give 500.
        state.counters["frames_per_boarding"] = boardings ? double(frames) / double(boardings) : 0.0;
    }
    // The engine's scope has closed by now; the global pointers are cleared before the store and
    // library they point to go away.
    tb::PrefStore::setCurrent(nullptr);
    tb::ContentLibrary::setCurrent(nullptr);
    std::error_code ec;
    // With an error code, a failed clean-up does not throw.
    fs::remove_all(dir, ec);
}
BENCHMARK(CrowdBoarding)->Unit(benchmark::kMicrosecond);

}  // namespace

TB_BENCHMARK_MAIN()
