// How long saving the preference store takes, in a folder under $TMPDIR (default /tmp).
//
// BM_Save100 is what the end of a frame pays for a save of 100 changed keys on the main thread:
// the store's text, handed to its writer thread. Target: under 0.2 ms.
// BM_Flush100 is a whole flush (encode, write, fsync, renames, folder fsync), as an exit pays it;
// the disk behind the folder decides most of it. BM_Encode100 is the text alone.
#include "BenchMain.hpp"
#include "platform/prefs/PrefFile.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store shaped like the game's: mostly ints, some strings, a few floats.
void fill(tb::PrefStore& s, int round) {
    for (int i = 0; i < 100; ++i) {
        std::string key = "KEY_" + std::to_string(i);
        if (i % 10 == 0) s.SetFloat(key, 0.1f * float(i + round));
        else if (i % 4 == 0) s.SetString(key, "Level" + std::to_string(i) + " 1:0" + std::to_string(round % 10));
        else s.SetInt(key, i * 1000 + round);
    }
}

fs::path makeDir() {
    std::string tmpl = (fs::temp_directory_path() / "tb-bench-prefs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void BM_Flush100(benchmark::State& state) {
    const fs::path dir = makeDir();
    tb::PrefStore s;
    s.open(dir);
    fill(s, 0);
    s.flush();
    int round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        fill(s, round++);
        state.ResumeTiming();
        s.flush();
    }
    if (s.dirty()) state.SkipWithError("flush failed");
    fs::remove_all(dir);
}
BENCHMARK(BM_Flush100)->Unit(benchmark::kMicrosecond);

void BM_Save100(benchmark::State& state) {
    const fs::path dir = makeDir();
    {
        tb::PrefStore s;
        s.open(dir);
        fill(s, 0);
        s.flush();
        int round = 1;
        for (auto _ : state) {
            state.PauseTiming();
            fill(s, round++);
            state.ResumeTiming();
            s.save();
        }
        s.flush();
        if (s.dirty()) state.SkipWithError("a save failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Save100)->Unit(benchmark::kMicrosecond);

void BM_Encode100(benchmark::State& state) {
    tb::PrefStore s;
    fill(s, 0);
    tb::prefs::Values values;
    for (int i = 0; i < 100; ++i) {
        std::string key = "KEY_" + std::to_string(i);
        if (i % 10 == 0) values[key] = s.GetFloat(key);
        else if (i % 4 == 0) values[key] = s.GetString(key);
        else values[key] = s.GetInt(key);
    }
    for (auto _ : state) benchmark::DoNotOptimize(tb::prefs::encode(values));
}
BENCHMARK(BM_Encode100)->Unit(benchmark::kMicrosecond);

void BM_Open100(benchmark::State& state) {
    const fs::path dir = makeDir();
    {
        tb::PrefStore s;
        s.open(dir);
        fill(s, 0);
        s.flush();
    }
    for (auto _ : state) {
        tb::PrefStore s;
        benchmark::DoNotOptimize(s.open(dir));
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Open100)->Unit(benchmark::kMicrosecond);

}  // namespace

TB_BENCHMARK_MAIN()
