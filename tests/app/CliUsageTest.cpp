// What a player sees when the command line is wrong or the window cannot open: one line that
// starts with "townbus:" and names the problem, exit 2 for a command line the game cannot run, a
// non-zero exit and the reason when there is no window; --help puts the player's options first.
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The default code of -1 stands for a run that never started or did not exit normally; the tests
// here expect 0, 2 or 3.
struct GameRun {
    int code = -1;
    std::string output;
};

// env goes in front of the command, so it can be a whole "env -u NAME VAR=value" prefix. timeout
// ends a run that hangs after 60 seconds with its own code, 124, which no test expects, and input
// from /dev/null keeps the program from waiting on a terminal.
GameRun townbus(const std::string& args, const std::string& env = {}) {
    const std::string cmd = env + " timeout 60 " + std::string(TB_BINARY_DIR) + "/townbus " + args + " 2>&1 </dev/null";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CliUsage, AWrongCommandLineExitsTwoWithOneLineThatNamesIt) {
    tbtest::TempDir data;
    // The trailing space lets each case's args be appended directly.
    const std::string common = "--headless --quiet --data-dir " + data.path.string() + " ";
    // The args come last on the command line, so the bare "--frames" really has no value after it.
    // The other cases cover values out of range, values of the wrong form, unknown names, a script
    // that does not exist and a stray word.
    const struct {
        const char* args;
        const char* names;  // what the message must mention
    } cases[] = {
        {"--no-such-option", "--no-such-option"},
        {"--frames", "--frames"},
        {"--frames 0", "--frames"},
        {"--window-size 100x100", "expected WIDTHxHEIGHT"},
        {"--window-size big", "got \"big\""},
        {"--ads-viewer nobody", "nobody"},
        {"--ads-fill 2", "--ads-fill"},
        {"--android-api twelve", "expected a number or \"none\", got \"twelve\""},
        {"--script-arg LEVEL", "expected NAME=VALUE"},
        {"--script /no/such/script.tbs", "/no/such/script.tbs"},
        {"stray-word", "stray-word"},
        {"--seed 1x", "got \"1x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = townbus(common + c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        // rfind limited to position 0 is a test for "starts with". As both streams are joined,
        // nothing may be printed on either before this message.
        EXPECT_EQ(r.output.rfind("townbus: ", 0), 0u) << "the first line says whose message it is:\n" << r.output;
        EXPECT_NE(r.output.find(c.names), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("townbus --help"), std::string::npos) << "and where the options are:\n" << r.output;
    }
}

TEST(CliUsage, HelpListsThePlayersOptionsFirstAndTheTestingAndSimulationOnesInGroupsOfTheirOwn) {
    const GameRun r = townbus("--help");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string& h = r.output;
    // The two headings cut the help into three stretches, and the position of an option tells
    // which stretch it is in.
    const size_t testing = h.find("Tests, scripts and content:");
    const size_t simulation = h.find("Simulated ads, device and analytics:");
    // These must stop the test on failure: npos is the largest size_t, so with a missing heading
    // every "comes before" comparison would pass.
    ASSERT_NE(testing, std::string::npos) << h;
    ASSERT_NE(simulation, std::string::npos) << h;
    EXPECT_LT(testing, simulation) << h;
    // The two leading spaces look for an option where the list indents it, not where a sentence
    // mentions it after a single space.
    auto at = [&](const char* opt) { return h.find(std::string("  ") + opt); };
    for (const char* player : {"--fullscreen", "--window-size", "--data-dir", "--verbose", "--version"}) {
        SCOPED_TRACE(player);
        ASSERT_NE(at(player), std::string::npos) << h;
        EXPECT_LT(at(player), testing) << "a player's option comes before the groups";
    }
    // An option missing from the help gives npos, which is caught by the second comparison, since
    // npos is not less than simulation.
    for (const char* test : {"--headless", "--script", "--script-arg", "--seed", "--screenshot", "--fresh-data"}) {
        SCOPED_TRACE(test);
        EXPECT_GT(at(test), testing);
        EXPECT_LT(at(test), simulation);
    }
    for (const char* sim : {"--ads-fill", "--ads-viewer", "--offline", "--device-model", "--device-memory",
                            "--android-api", "--remote-analytics-deps"}) {
        SCOPED_TRACE(sim);
        EXPECT_GT(at(sim), simulation);
    }
}

TEST(CliUsage, WithoutADisplayTheWindowSaysWhyOnTheTerminalAndTheRunFails) {
    tbtest::TempDir data;
    // No display of any kind, and SDL told to use X11 only, so it cannot fall back to one.
    const GameRun r = townbus("--quiet --frames 2 --data-dir " + data.path.string(),
                              "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    // Whether the build has a window is known only from its own output, so the skip has to come
    // after the run.
    if (r.output.find("this build has no window") != std::string::npos) GTEST_SKIP() << "a build without a window";
    // 3 sets a window that cannot open apart from a wrong command line, which gives 2.
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("townbus: cannot open the game's window: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << "it says what runs without a display:\n" << r.output;
}

}  // namespace
