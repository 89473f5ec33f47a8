// The data folder as players' machines have it: read-only, full, shared by two games, with odd
// files in it, and runs ended by a signal. Each case runs the built townbus as a player does.
// Read-only and full folders are small file systems made for the test in a namespace of its own
// (`unshare`); where the machine allows none, those cases are skipped.
#include "support/Command.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tbtest::CommandResult;

std::string content() { return std::string(TB_SOURCE_CONTENT); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool canMakeFileSystems() {
    static const bool can =
        tbtest::runCommand("unshare -rm sh -c 'mount -t tmpfs -o size=16k tmpfs /tmp && umount /tmp'").code == 0;
    return can;
}

struct DataFolder : ::testing::Test {
    tbtest::TempDir tmp;
    fs::path data = tmp.path / "data";
    std::string headless(const fs::path& dir) const {
        return "--headless --quiet --content-dir " + content() + " --data-dir " + dir.string();
    }
    fs::path script(const std::string& name, const std::string& text) const {
        tmp.write(name, text);
        return tmp.path / name;
    }
    // Runs `shell` in a namespace of its own with a tmpfs of `options` mounted on `data` first.
    CommandResult inFileSystem(const std::string& options, const std::string& shell) {
        fs::create_directories(data);
        return tbtest::runCommand("unshare -rm sh -c " +
                                      quoted("mount -t tmpfs -o " + options + " tmpfs " + data.string() + " && " +
                                             shell + "; echo \"exit=$?\""),
                                  120);
    }
};

// Once, a read-only folder lost every level completed after the first failed save, the run
// exited 0, and only --verbose showed a line about it.
TEST_F(DataFolder, AReadOnlyFolderIsToldOnStderrAndTheRunFails) {
    if (!canMakeFileSystems()) GTEST_SKIP() << "no file system of its own can be made here";
    const fs::path s = script("s.tbs", "prefs CASH_TOTAL int 5\nframes 3\n");
    auto r = inFileSystem("ro,size=64k", tbtest::townbusExe() + " " + headless(data) + " --script " + s.string());
    EXPECT_NE(r.output.find("exit=4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("townbus: progress cannot be saved in " + data.string() +
                            ": Read-only file system; the game keeps trying"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("townbus: progress could not be saved in " + data.string() + ": Read-only file system"),
              std::string::npos)
        << r.output;
}

// A folder that cannot even be made (a file is where it would go) is the same to the player.
TEST_F(DataFolder, AFolderThatCannotBeMadeIsToldAndTheRunFails) {
    tmp.write("file", "not a folder");
    const fs::path under = tmp.path / "file/townbus";
    auto r = tbtest::townbus(headless(under) + " --script " + script("s.tbs", "prefs CASH_TOTAL int 5\n").string());
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_NE(r.output.find("progress could not be saved in " + under.string() + ": Not a directory"),
              std::string::npos)
        << r.output;
}

// Once, a full disk cut analytics.jsonl mid-line and glued the next event onto the fragment.
TEST_F(DataFolder, AFullFolderKeepsEveryAnalyticsLineWholeAndTheRunFails) {
    if (!canMakeFileSystems()) GTEST_SKIP() << "no file system of its own can be made here";
    // The file's first block is nearly full, and then so is the disk: the next event does not fit.
    std::string lines;
    while (lines.size() < 4096 - 30)
        lines += R"({"event":"Old","time":1})"
                 "\n";
    tmp.write("analytics.jsonl", lines.substr(0, lines.rfind('\n', 4096 - 30) + 1));
    const fs::path out = tmp.path / "out";
    fs::create_directories(out);
    auto r =
        inFileSystem("size=64k",
                     "cp " + (tmp.path / "analytics.jsonl").string() + " " + data.string() +
                         " && (dd if=/dev/zero of=" + (data / "filler").string() + " bs=4096 2>/dev/null; true) && " +
                         tbtest::townbusExe() + " " + headless(data) + " --frames 200; code=$?; cp " +
                         (data / "analytics.jsonl").string() + " " + out.string() + "; (exit $code)");
    EXPECT_NE(r.output.find("exit=4"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("No space left on device"), std::string::npos) << r.output;
    const std::string kept = readFile(out / "analytics.jsonl");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n') << "the file ends with a whole line";
    std::istringstream in(kept);
    for (std::string line; std::getline(in, line);)
        EXPECT_TRUE(nlohmann::json::accept(line)) << "a torn line: " << line;
}

TEST_F(DataFolder, ASecondGameOnTheFolderSaysWhoHasItAndLeavesItAlone) {
    const fs::path wait = script("wait.tbs", "prefs CASH_TOTAL int 700\nframes 10000000\n");
    tbtest::Spawned first;
    tbtest::spawnTownbus(
        first,
        {"--headless", "--quiet", "--content-dir", content(), "--data-dir", data.string(), "--script", wait.string()},
        (tmp.path / "first.out").string());
    ASSERT_GT(first.pid, 0);
    const std::string pid = std::to_string(first.pid);
    ASSERT_TRUE(tbtest::waitFor([&] {
        return readFile(data / "townbus.lock") == pid + "\n" &&
            readFile(data / "prefs.json").find("700") != std::string::npos;
    })) << "the first game holds the folder: "
        << first.output();

    for (const char* extra : {"", " --fresh-data"}) {
        auto r = tbtest::townbus(headless(data) + " --frames 3" + extra);
        EXPECT_EQ(r.code, 5) << extra << "\n" << r.output;
        EXPECT_NE(r.output.find("townbus: the data folder " + data.string() +
                                " is in use by another Town Bus (process " + pid + ")"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(readFile(data / "prefs.json").find("700"), std::string::npos) << "the first game's save is as it was";
    }
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(first.wait(), 1) << "the script did not end: " << first.output();
    auto r = tbtest::townbus(headless(data) + " --frames 3");
    EXPECT_EQ(r.code, 0) << "the folder is free once the first game is gone\n" << r.output;
}

// Two players start a level on one folder at the same moment; every reward paid is kept. Once,
// the last game to save wrote over the other's reward every time.
TEST_F(DataFolder, TwoGamesStartedTogetherLoseNoReward) {
    const fs::path level = script("level.tbs",
                                  "prefs MODE_Current int 0\nprefs LVL_Current int 0\nscene 1\nautopilot on\n"
                                  "until field CarController.canControl == true within 20\n"
                                  "until text GamePanelS.TXT_Total == \"100\" within 600\n");
    const std::vector<std::string> args{"--headless", "--quiet",     "--content-dir", content(),
                                        "--data-dir", data.string(), "--script",      level.string()};
    int paid = 0;
    for (int pair = 0; pair < 3; ++pair) {
        tbtest::Spawned a, b;
        tbtest::spawnTownbus(a, args, (tmp.path / "a.out").string());
        tbtest::spawnTownbus(b, args, (tmp.path / "b.out").string());
        for (tbtest::Spawned* g : {&a, &b}) {
            const int code = g->wait();
            ASSERT_TRUE(code == 0 || code == 5) << g->output();
            if (code == 0) ++paid;
            else EXPECT_NE(g->output().find("is in use by another Town Bus (process "), std::string::npos);
        }
    }
    const std::string save = readFile(data / "prefs.json");
    EXPECT_NE(save.find("\"CASH_TOTAL\": {\"int\": " + std::to_string(100 * paid) + "}"), std::string::npos)
        << paid << " rewards paid:\n"
        << save;
}

// SIGTERM, SIGINT and SIGHUP once killed a headless run on the spot, losing what the last frames
// had not yet saved; now they end it as closing the window does.
TEST_F(DataFolder, SignalsEndAHeadlessRunAsClosingTheWindowDoes) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::remove_all(data);
        tbtest::Spawned game;
        tbtest::spawnTownbus(game, {"--headless", "--quiet", "--content-dir", content(), "--data-dir", data.string()},
                             (tmp.path / "game.out").string());
        ASSERT_TRUE(tbtest::waitFor([&] {
            return readFile(data / "prefs.json").find("EnteredGame") != std::string::npos;
        })) << "the menu started";
        ::kill(game.pid, sig);
        EXPECT_EQ(game.wait(), 0) << game.output();
        const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
        EXPECT_NE(readFile(data / "townbus.log").find(std::string("townbus: ") + name + ", saving and quitting"),
                  std::string::npos);
    }
}

// Files under the game's names that are not files: a FIFO once hung the game's exit for ever.
TEST_F(DataFolder, FifosUnderTheGamesNamesNeverHangIt) {
    fs::create_directories(data);
    for (const char* name : {"analytics.jsonl", "remote_analytics.jsonl", "townbus.log.old"})
        ASSERT_EQ(::mkfifo((data / name).c_str(), 0644), 0) << name;
    auto r = tbtest::townbus(headless(data) + " --frames 200", 30);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(data / "prefs.json"));
}

TEST_F(DataFolder, AnalyticsAreRotatedAtTheirLimitKeepingOneOldFile) {
    fs::create_directories(data);
    std::string old;
    while (old.size() <= (1u << 20))
        old += R"({"event":"Old","time":1})"
               "\n";
    tmp.write("data/analytics.jsonl", old);
    tmp.write("data/analytics.jsonl.1", "the file before it\n");
    auto r = tbtest::townbus(headless(data) + " --frames 200");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(readFile(data / "analytics.jsonl.1"), old) << "the full file became the old one, the one before it went";
    const std::string now = readFile(data / "analytics.jsonl");
    EXPECT_NE(now.find("\"GameStarted\""), std::string::npos) << now;
    EXPECT_LT(now.size(), 4096u);
    // Both belong to the game: --fresh-data takes them.
    r = tbtest::townbus(headless(data) + " --frames 1 --fresh-data");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(data / "analytics.jsonl.1"));
}

// One number out of range once set the whole save aside, resetting all progress, and said so
// only under --verbose.
TEST_F(DataFolder, ASaveWithOneBadValueKeepsEveryOtherValueAndSaysSo) {
    tmp.write("data/prefs.json",
              R"({"format": 1, "values": {"CASH_TOTAL": {"int": 300}, "LVL_Unlocked0": {"int": 4}, )"
              R"("MasterVolume": {"float": 1e400}}})");
    const fs::path s = script("s.tbs", "expect pref CASH_TOTAL == 300\nexpect pref LVL_Unlocked0 == 4\n");
    auto r = tbtest::townbus(headless(data) + " --script " + s.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("townbus: prefs: skipped entry in " + (data / "prefs.json").string() +
                            ": MasterVolume: the number 1e400 is beyond any float"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("townbus: prefs: kept the original of "), std::string::npos) << r.output;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(data))
        kept |= e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0 &&
            readFile(e.path()).find("1e400") != std::string::npos;
    EXPECT_TRUE(kept) << "the original is kept aside";
}

}  // namespace
