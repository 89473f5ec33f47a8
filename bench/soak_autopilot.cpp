// Soak: the autopilot plays level after level in one process, as a player's long session does,
// and the peak memory of each level is printed. After the first levels have warmed every cache
// the peaks must stay flat; a leak shows as a slope.
//
//   soak_autopilot [LEVELS=200] [parking|pickdrop|both=both]
//
// Levels go 0..9 of a mode, then the next mode. Prints one line per level and a verdict; exits 1
// when a level is not completed or memory after warm-up grows by more than 2 MB.
#include "platform/core/Log.hpp"
#include "support/LevelRun.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUp = 20;

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Linux resets the peak resident size (VmHWM) to the current one on "5" in clear_refs.
void resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::string modes = argc > 2 ? argv[2] : "both";
    std::vector<int> modeList;
    if (modes == "parking" || modes == "both") modeList.push_back(tbtest::kParking);
    if (modes == "pickdrop" || modes == "both") modeList.push_back(tbtest::kPickDrop);
    if (modeList.empty()) {
        std::fprintf(stderr, "usage: soak_autopilot [LEVELS] [parking|pickdrop|both]\n");
        return 2;
    }
    tb::Log::setEcho(false);
    tbtest::LevelGame game;
    game.start("Splash");

    std::vector<long> peaks;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    std::printf("level  mode  index  frames  peak_rss_MB  rss_MB\n");
    for (int i = 0; i < levels; ++i) {
        const int mode = modeList[size_t(i / 10) % modeList.size()];
        const int index = i % 10;
        resetPeak();
        game.startLevel(mode, index, 9);
        const long long n = game.driveToEnd();
        const bool done = game.finishLevel();
        if (!done) ++failed;
        const long peak = statusKb("VmHWM:");
        peaks.push_back(peak);
        std::printf("%5d  %-4s  %5d  %6lld  %11.1f  %6.1f%s\n", i + 1, mode == tbtest::kParking ? "park" : "pick",
                    index, n, peak / 1024.0, statusKb("VmRSS:") / 1024.0, done ? "" : "  NOT COMPLETED");
        std::fflush(stdout);
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int code = failed ? 1 : 0;
    std::printf("%d levels in %.0f s, %d not completed\n", levels, wall, failed);
    if (int(peaks.size()) > kWarmUp + 10) {
        // The highest peak of the ten levels after warm-up against the highest of the last ten.
        const long early = *std::max_element(peaks.begin() + kWarmUp, peaks.begin() + kWarmUp + 10);
        const long late = *std::max_element(peaks.end() - 10, peaks.end());
        const long lo = *std::min_element(peaks.begin() + kWarmUp, peaks.end());
        const long hi = *std::max_element(peaks.begin() + kWarmUp, peaks.end());
        const bool flat = late - early <= 2048;
        std::printf("peak after warm-up: %.1f to %.1f MB; levels %d-%d peak %.1f MB, last ten %.1f MB: %s\n",
                    lo / 1024.0, hi / 1024.0, kWarmUp + 1, kWarmUp + 10, early / 1024.0, late / 1024.0,
                    flat ? "flat" : "GROWING");
        if (!flat) code = 1;
    }
    return code;
}
