// A game killed in the middle of saving must come back with everything it had saved.
//
// A child process writes and flushes in a loop and tells us, through a pipe, each flush that
// returned. We kill it with SIGKILL at a random moment, then open the folder the way the next
// launch would. Every flush the child reported must be there, and what is there must be exactly
// one flush's worth of values: the last one reported, or the one it was in the middle of if that
// one had already reached the disk. The game saves on its writer thread at the end of each frame
// and flushes at exit; a child that does the same (a save per change, a flush now and then, only
// flushes reported) must leave one of the states it saved since the last reported flush.
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "support/PrefTestDir.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace tb {
namespace {

constexpr int kSlots = 16;  // keys that each flush touches in turn, so a torn store would show

std::string slotKey(int n) { return "slot" + std::to_string(n % kSlots); }
std::string payload(int n) { return "flush " + std::to_string(n) + std::string(200, '.'); }

// What the store must hold after flush number m (and nothing else).
void expectStateOfFlush(const PrefStore& s, int m) {
    if (m == 0) {  // killed before its first flush
        EXPECT_FALSE(s.HasKey("n"));
        return;
    }
    EXPECT_EQ(s.GetInt("n", -1), m);
    for (int slot = 0; slot < kSlots; ++slot) {
        int last = m - ((m - slot) % kSlots + kSlots) % kSlots;  // newest n <= m in this slot
        if (last >= 1) EXPECT_EQ(s.GetInt(slotKey(slot), -1), last) << "slot " << slot;
        else EXPECT_FALSE(s.HasKey(slotKey(slot))) << "slot " << slot;
    }
    EXPECT_EQ(s.GetFloat("f", -1.0f), float(m) * 0.25f);
    EXPECT_EQ(s.GetString("s"), payload(m));
    EXPECT_EQ(s.HasKey("odd"), m % 2 == 1);
}

bool writeInt(int fd, std::int32_t v) { return ::write(fd, &v, sizeof v) == sizeof v; }

// How the child writes: a flush per change, or a save per change and a flush every few.
struct Mode {
    const char* name;
    int flushEvery;  // 1: every change is flushed
};

[[noreturn]] void childLoop(const std::filesystem::path& dir, int fd, int flushEvery) {
    PrefStore s;
    if (!s.open(dir)) ::_exit(2);
    std::int32_t n = s.GetInt("n");
    if (!writeInt(fd, n)) ::_exit(3);  // ready: the state it started from
    for (;;) {
        ++n;
        s.SetInt("n", n);
        s.SetInt(slotKey(n), n);
        s.SetFloat("f", float(n) * 0.25f);
        s.SetString("s", payload(n));
        if (n % 2) s.SetInt("odd", 1);
        else s.DeleteKey("odd");
        if (n % flushEvery) {
            s.save();
            continue;
        }
        s.flush();
        if (s.dirty()) ::_exit(4);  // the flush failed; nothing to report
        if (!writeInt(fd, n)) ::_exit(5);
    }
}

class PrefStoreCrash : public test::PrefDirTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(PrefStoreCrash, AKillMidFlushNeverLosesAFlushThatReturned) {
    const int flushEvery = GetParam().flushEvery;
    constexpr int kRounds = 200;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The kill lands at a random moment within a window that widens whenever a round made no
    // progress: a loaded machine syncs slowly, and kills before the first flush prove nothing.
    int maxDelayUs = 6000;

    std::int32_t known = 0;  // the flush the folder held after the last round
    int roundsWithProgress = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childLoop(dir, fds[1], flushEvery);
        }
        ::close(fds[1]);

        std::int32_t start = -1;
        ASSERT_EQ(::read(fds[0], &start, sizeof start), ssize_t(sizeof start));
        EXPECT_EQ(start, known) << "the child did not find what we found";
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxDelayUs)(rng)));
        ::kill(pid, SIGKILL);

        std::int32_t reported = start, v;
        while (::read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) reported = v;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with status " << status;

        Log::clear();
        PrefStore next;
        ASSERT_TRUE(next.open(dir));
        const std::int32_t m = next.GetInt("n");
        ASSERT_GE(m, reported) << "a completed flush was lost";
        ASSERT_LE(m, reported + flushEvery) << "a state the child never saved";
        expectStateOfFlush(next, m);
        EXPECT_FALSE(next.dirty()) << "prefs.json itself should have been whole";
        EXPECT_FALSE(Log::contains("prefs:")) << Log::lines().front();
        ASSERT_TRUE(corruptFiles().empty());
        if (HasFailure()) return;
        roundsWithProgress += m > known;
        if (m == known) maxDelayUs = std::min(maxDelayUs * 2, 400000);
        known = m;
    }
    // Kills that always landed before the first flush would prove nothing.
    EXPECT_GT(roundsWithProgress, kRounds / 4);
}

const Mode kModes[] = {{"FlushEveryChange", 1}, {"SaveEveryChangeFlushEveryFourth", 4}};
INSTANTIATE_TEST_SUITE_P(Modes, PrefStoreCrash, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb
