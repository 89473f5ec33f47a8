// The desktop host under Xvfb and Mesa's software renderer (run it through xvfb-run, or it
// starts itself under one):
// - ShowcaseFrame: frames of the showcase scene at 1280x720, unpaced. Wall time per frame gives
//   fps; main_cpu_ms is the main thread's CPU time per frame, process_cpu_ms adds the software
//   rasteriser's threads.
// - DrivingSceneFrame / MenuFrame: the same figures for the driving scene while the autopilot
//   drives parking level 1 (a fresh run each time the level ends), and for the menu, with the
//   draw calls and triangles sent to the GL per frame and the worst frame against the median.
// - StartToFirstFrame: a fresh `townbus --start-scene SCENE --frames 1` process from exec to
//   the log line of its first frame shown (the time per iteration; first_frame_median_ms is the
//   median of the runs), from exec to exit, and its peak memory over 300 frames: all of it, and the anonymous part alone. Mesa's software renderer maps about
//   60 MB of its own code (LLVM) into every GL process; a bare SDL window that only clears
//   peaks near 78 MB on this stack.
// - PeakMemory: the peak memory of a townbus process (its VmHWM, sampled while it runs) in the driving
//   scene while the autopilot drives parking level 1 for twelve seconds (bench/driving_level1.tbs),
//   and in the menu over 600 frames; all of it, and the highest anonymous part seen.
#include "app/Game.hpp"
#include "app/Registration.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "desktop/DesktopHost.hpp"
#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void ShowcaseFrame(benchmark::State& state) {
    tb::Engine engine;
    auto content = std::make_shared<tb::ContentLibrary>(TB_SOURCE_CONTENT);
    engine.setSceneSource(content);
    engine.loadFirstScene("Showcase");
    tb::DesktopHost host(engine);
    tb::DesktopOptions o;
    o.targetFrameRate = 0;
    o.openLinks = false;
    std::string error;
    if (!host.open(o, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) host.step();  // warm caches and the rasteriser's threads

    double mainCpu = 0, processCpu = 0, swap = 0;
    long long frames = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), p0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        host.step();
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
        swap += host.lastTiming().swapSeconds;
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["main_cpu_ms"] = mainCpu * 1000.0 / double(frames);
    state.counters["process_cpu_ms"] = processCpu * 1000.0 / double(frames);
    state.counters["swap_wait_ms"] = swap * 1000.0 / double(frames);
}
BENCHMARK(ShowcaseFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A game in a window at `scene`; for the driving scene the autopilot drives parking level 1 and
// starts the level again whenever it ends.
void GameSceneFrame(benchmark::State& state, const std::string& scene) {
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("townbus-bench-window-" + std::to_string(::getpid()));
    tb::GameOptions o;
    o.dataDir = dataDir;
    o.contentDir = TB_SOURCE_CONTENT;
    o.freshData = true;
    o.seed = 1;
    o.seedGiven = true;
    tb::Game game(o);
    game.start("Splash");
    tb::Engine& engine = game.engine();
    const bool driving = scene == "1";
    auto load = [&] {
        if (driving) {
            auto& prefs = tb::PrefStore::current();
            prefs.SetInt(Playerprefz::MODE_Current, 0);
            prefs.SetInt(Playerprefz::LVL_Current, 1);
            prefs.SetInt(Playerprefz::LVL_Unlocked + "0", 1);
        }
        engine.time().timeScale = 1;
        const int built = engine.scenesBuilt();
        engine.loadScene(scene);
        while (engine.scenesBuilt() == built) engine.frame(1.0 / 60.0);
        if (driving) tb::ScenarioHooks::autopilot()(true);
    };
    tb::DesktopHost host(engine);
    tb::DesktopOptions opts;
    opts.targetFrameRate = 0;
    opts.openLinks = false;
    std::string error;
    if (!host.open(opts, error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    load();
    auto levelOver = [&] {
        const ParkingUI* hud = engine.findObjectOfType<ParkingUI>();
        return !hud || (hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy());
    };
    for (int i = 0; i < 30; ++i) host.step();

    double mainCpu = 0, processCpu = 0;
    long long frames = 0, triangles = 0, drawCalls = 0;
    std::vector<double> frameMs;
    // Where the frames' time goes, phase by phase (a few clock reads a frame, against milliseconds).
    tb::FrameProfile profile;
    engine.setProfile(&profile);
    for (auto _ : state) {
        if (driving && levelOver()) {
            state.PauseTiming();
            tb::ScenarioHooks::autopilot()(false);
            load();
            state.ResumeTiming();
        }
        double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), p0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        auto w0 = std::chrono::steady_clock::now();
        if (driving) {
            tb::FrameProfile::Scope script(&profile, tb::FrameProfile::Script);
            tb::ScenarioHooks::beforeFrame()();
        }
        host.step();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
        drawCalls += host.lastDrawStats().drawCalls;
        triangles += host.lastDrawStats().triangles;
        ++frames;
    }
    engine.setProfile(nullptr);
    if (driving) tb::ScenarioHooks::autopilot()(false);
    std::printf("Frame profile, scene %s in the window:\n%s", scene.c_str(), profile.table().c_str());
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["main_cpu_ms"] = mainCpu * 1000.0 / double(frames);
    state.counters["process_cpu_ms"] = processCpu * 1000.0 / double(frames);
    state.counters["draw_calls"] = double(drawCalls) / double(frames);
    state.counters["triangles"] = double(triangles) / double(frames);
    if (!frameMs.empty()) {
        state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
        state.counters["worst_frame_ms"] = frameMs.back();
    }
    game.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void DrivingSceneFrame(benchmark::State& state) { GameSceneFrame(state, "1"); }
BENCHMARK(DrivingSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

void MenuFrame(benchmark::State& state) { GameSceneFrame(state, "MainMenu"); }
BENCHMARK(MenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

std::string townbusBinary() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "townbus").string();
}

// Memory figures of a running townbus from /proc/PID/status, in kB: its peak resident memory
// (VmHWM) and its anonymous resident memory now (its own heap and stacks, and the software
// rasteriser's buffers; not the shared libraries' pages). Read only once the child runs townbus:
// before its exec it is a copy of this benchmark, whose memory would count instead (so would it
// in getrusage's figure for the child, which is why the peak is sampled here).
struct ChildMemory {
    long peakKb = -1, anonKb = -1;
};
ChildMemory childMemory(pid_t pid) {
    ChildMemory m;
    const std::string dir = "/proc/" + std::to_string(pid);
    char name[64] = {};
    if (FILE* f = std::fopen((dir + "/comm").c_str(), "r")) {
        if (!std::fgets(name, sizeof name, f)) name[0] = 0;
        std::fclose(f);
    }
    if (std::strncmp(name, "townbus", 7) != 0) return m;
    FILE* f = std::fopen((dir + "/status").c_str(), "r");
    if (!f) return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "VmHWM: %ld kB", &m.peakKb);
        std::sscanf(line, "RssAnon: %ld kB", &m.anonKb);
    }
    std::fclose(f);
    return m;
}

// Runs townbus with `args`; returns its wall time in seconds, and with `anonPeakKb` its peak
// memory (`peakKb`) and highest anonymous memory in kB, sampled every few milliseconds; with
// `firstFrame` the seconds until it logged its first frame shown (run it with --verbose).
bool runTownbus(const std::vector<std::string>& args, double& seconds, long& peakKb, long* anonPeakKb = nullptr,
                double* firstFrame = nullptr) {
    std::string binary = townbusBinary();
    std::vector<char*> argv;
    std::vector<std::string> all = {binary};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2] = {-1, -1};
    if (firstFrame && pipe(out) != 0) return false;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (firstFrame) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
        }
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0) return false;
    if (firstFrame) {
        // The game's log, line by line, until the first frame is shown; the rest is drained.
        close(out[1]);
        *firstFrame = -1;
        FILE* log = fdopen(out[0], "r");
        char line[1024];
        while (log && std::fgets(line, sizeof line, log))
            if (*firstFrame < 0 && std::strstr(line, "desktop: first frame shown"))
                *firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (log) std::fclose(log);
    }
    if (anonPeakKb) {
        // The peak only grows, so the last sample before the exit is within a few milliseconds
        // of the end of the run.
        *anonPeakKb = 0;
        peakKb = 0;
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            const ChildMemory m = childMemory(pid);
            *anonPeakKb = std::max(*anonPeakKb, m.anonKb);
            peakKb = std::max(peakKb, m.peakKb);
            usleep(3000);
        }
    } else if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!firstFrame || *firstFrame >= 0);
}

void StartToFirstFrame(benchmark::State& state, const std::string& scene) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "townbus-bench-data").string();
    const std::vector<std::string> common = {"--start-scene",   scene,        "--content-dir",
                                             TB_SOURCE_CONTENT, "--data-dir", dataDir};
    double total = 0;
    long rss = 0;
    int runs = 0;
    std::vector<double> firstFrames;
    for (auto _ : state) {
        std::vector<std::string> args = common;
        args.insert(args.end(), {"--frames", "1", "--verbose"});
        double seconds = 0, firstFrame = 0;
        if (!runTownbus(args, seconds, rss, nullptr, &firstFrame)) {
            state.SkipWithError("townbus did not run (build it next to this benchmark)");
            return;
        }
        state.SetIterationTime(firstFrame);
        firstFrames.push_back(firstFrame);
        total += seconds;
        ++runs;
    }
    std::sort(firstFrames.begin(), firstFrames.end());
    state.counters["first_frame_median_ms"] = firstFrames[firstFrames.size() / 2] * 1000.0;
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--frames", "300"});
    double seconds = 0;
    long peak = 0, anon = 0;
    if (runTownbus(args, seconds, peak, &anon)) {
        state.counters["peak_rss_mb_300_frames"] = double(peak) / 1024.0;
        state.counters["peak_anon_mb_300_frames"] = double(anon) / 1024.0;
    }
    state.counters["start_to_exit_ms"] = total * 1000.0 / runs;
}
BENCHMARK_CAPTURE(StartToFirstFrame, Showcase, std::string("Showcase"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(StartToFirstFrame, DrivingScene, std::string("1"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(StartToFirstFrame, Menu, std::string("MainMenu"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The process's peak memory where the game spends its time: the driving scene while driving,
// and the menu.
void PeakMemory(benchmark::State& state, const std::string& place) {
    const std::string dataDir =
        (std::filesystem::temp_directory_path() / ("townbus-bench-peak-" + std::to_string(::getpid()))).string();
    std::vector<std::string> args = {"--content-dir", TB_SOURCE_CONTENT, "--data-dir", dataDir, "--fresh-data"};
    if (place == "driving")
        args.insert(args.end(),
                    {"--script",
                     (std::filesystem::path(TB_SOURCE_CONTENT).parent_path() / "bench/driving_level1.tbs").string()});
    else args.insert(args.end(), {"--start-scene", "MainMenu", "--frames", "600"});
    double seconds = 0, total = 0;
    long peak = 0, anon = 0, worstPeak = 0, worstAnon = 0;
    for (auto _ : state) {
        if (!runTownbus(args, seconds, peak, &anon)) {
            state.SkipWithError("townbus did not run, or the drive did not pass");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        worstPeak = std::max(worstPeak, peak);
        worstAnon = std::max(worstAnon, anon);
    }
    state.counters["peak_rss_mb"] = double(worstPeak) / 1024.0;
    state.counters["peak_anon_mb"] = double(worstAnon) / 1024.0;
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK_CAPTURE(PeakMemory, DrivingScene, std::string("driving"))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK_CAPTURE(PeakMemory, Menu, std::string("menu"))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("TB_XVFB_CHILD")) {
        setenv("TB_XVFB_CHILD", "1", 1);
        std::vector<char*> args;
        static char xvfb[] = "xvfb-run", autoNum[] = "-a", server[] = "-s", screen[] = "-screen 0 1280x720x24";
        args = {xvfb, autoNum, server, screen};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");  // no virtual display: try the real one, if any
    }
    tb::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
