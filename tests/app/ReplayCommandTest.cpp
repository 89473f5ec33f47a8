// `townbus replay FILE` as a player or CI runs it: a run recorded by a script repeats to the bit;
// a file that is not a whole replay is refused (2) naming the file and the reason; a recording
// this game and content cannot repeat is refused (1) with what differs.
#include "support/TempDir.hpp"

#include "replay/ReplayFile.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string output;
};

Outcome townbus(const std::string& args) {
    const std::string cmd = std::string(TB_BINARY_DIR) + "/townbus " + args + " 2>&1";
    Outcome r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// One recorded run of parking level 0 for the whole suite.
class ReplayCommand : public ::testing::Test {
protected:
    static inline tbtest::TempDir* dir = nullptr;
    static fs::path recording() { return dir->path / "data" / "run.tbrun"; }
    static void SetUpTestSuite() {
        dir = new tbtest::TempDir;
        dir->write("record.tbs",
                   "prefs MODE_Current int 0\nprefs LVL_Current int 0\nrecord run.tbrun\nscene 1\nautopilot on\n"
                   "until enabled Canvas/MissionPanel/Card/TapButton#Button within 1\n"
                   "tap Canvas/MissionPanel/Card/TapButton\nuntil active ParkingUI.GameCompletePanel within 300\n");
        const Outcome r =
            townbus("--headless --quiet --content-dir " + std::string(TB_SOURCE_CONTENT) + " --data-dir " +
                    (dir->path / "data").string() + " --fresh-data --script " + (dir->path / "record.tbs").string());
        ASSERT_EQ(r.code, 0) << r.output;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static std::string replay(const fs::path& file, const std::string& extra = "") {
        return "replay " + file.string() + " --headless --data-dir " + (dir->path / "replay-data").string() +
            " --content-dir " + (extra.empty() ? std::string(TB_SOURCE_CONTENT) : extra);
    }
};

}  // namespace

TEST_F(ReplayCommand, ARecordedRunRepeatsToTheBitAndSaysSo) {
    ASSERT_TRUE(fs::exists(recording()));
    const Outcome r = townbus(replay(recording()));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("reproduced:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the bus at the same pose to the bit"), std::string::npos) << r.output;
    // The level's first finish is kept as its best run, and that one repeats too.
    const Outcome best = townbus(replay(dir->path / "data" / "bestrun-parking-0.tbrun"));
    EXPECT_EQ(best.code, 0) << best.output;
    // Running it again left nothing of the replay's in the data folder it was given.
    EXPECT_FALSE(fs::exists(dir->path / "replay-data" / "prefs.json"));
    EXPECT_FALSE(fs::exists(dir->path / "replay-data" / "analytics.jsonl"));
}

TEST_F(ReplayCommand, FilesThatAreNoWholeReplayAreRefusedNamingTheFileAndTheReason) {
    std::ifstream in(recording(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    std::string random(3000, 'x');
    for (size_t i = 0; i < random.size(); ++i) random[i] = char((i * 7919u) >> 3);
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
        const char* reason;
    } cases[] = {
        {"missing.tbrun", "", "cannot open it"},
        {"random.tbrun", random, "it is not a Town Bus replay"},
        {"truncated.tbrun", good.substr(0, good.size() * 2 / 3), "it is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir->path / c.name;
        if (!c.bytes.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
        const Outcome r = townbus(replay(file));
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find("replay: " + file.string() + ": "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}

TEST_F(ReplayCommand, ARunOfOtherContentOrAnotherVersionIsNotRunAsIfItWereThisOne) {
    // Another version of the game.
    tb::RunRecording run;
    std::string error;
    ASSERT_TRUE(tb::ReplayFile::read(recording(), run, error)) << error;
    run.header.gameVersion = "0.0.1";
    const fs::path older = dir->path / "older.tbrun";
    ASSERT_TRUE(tb::ReplayFile::write(older, run, error)) << error;
    Outcome r = townbus(replay(older));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("recorded by Town Bus 0.0.1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("cannot be run again here"), std::string::npos) << r.output;

    // The same game with one template changed.
    const fs::path content = dir->path / "content";
    fs::copy(TB_SOURCE_CONTENT, content, fs::copy_options::recursive);
    { std::ofstream(content / "templates" / "Bench.json", std::ios::app) << "\n"; }
    r = townbus(replay(recording(), content.string()));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("other scenes or templates"), std::string::npos) << r.output;
}
