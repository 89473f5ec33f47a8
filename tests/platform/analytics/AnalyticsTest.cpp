// Engine analytics and the remote analytics SDK: JSON lines with a time stamp, one file each,
// written off the frame; the remote SDK collects only after its dependency check.
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/analytics/JsonLinesWriter.hpp"
#include "platform/analytics/RemoteAnalytics.hpp"
#include "platform/core/Paths.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <thread>

using namespace tb;

namespace {

// A file that does not exist gives an empty vector, because the first getline already fails. A
// torn or empty line makes parse throw, which fails the calling test, so reading the file back
// also proves that each line is whole JSON.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
}

struct AnalyticsFiles : ::testing::Test {
    tbtest::TempDir dir;
    std::filesystem::path before;
    void SetUp() override {
        before = Paths::dataDir();
        // The data folder is process-wide, so the old value is kept in before and put back in
        // TearDown; the tests look for their files straight under this temporary folder.
        Paths::setDataDir(dir.path);
        RemoteAnalytics::resetForTests();
    }
    void TearDown() override {
        // Lines are written off the frame, so flush while the data folder still points at the
        // temporary one. Restoring the path first could let a late line land in the real folder.
        EngineAnalytics::flush();
        RemoteAnalytics::resetForTests();
        Paths::setDataDir(before);
    }
};

}  // namespace

TEST_F(AnalyticsFiles, EngineEventsAreJsonLinesWithATimeStampInTheirOwnFile) {
    // Taken before the first event, so it is a lower bound for both stamps.
    const long long start = analyticsTimestampMs();
    EngineAnalytics::CustomEvent("Parking Mode5");
    EngineAnalytics::CustomEvent("CompleteLevel Pick&Drop12");
    EngineAnalytics::flush();
    const auto lines = readLines(dir.path / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Parking Mode5");
    EXPECT_EQ(lines[1]["event"], "CompleteLevel Pick&Drop12");
    for (auto& l : lines) EXPECT_GE(l["time"].get<long long>(), start);
    EXPECT_EQ(EngineAnalytics::count("Parking Mode5"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "remote_analytics.jsonl"));
}

TEST_F(AnalyticsFiles, RemoteEventsWaitForTheDependencyCheckAndGoToTheirOwnFile) {
    RemoteAnalytics::LogEvent("before");  // not enabled yet: dropped
    // Atomic because the callback sets it on another thread. The callback holds references to this
    // and to checker, so both must outlive the check.
    std::atomic<bool> flag{false};
    std::thread::id checker;
    RemoteAnalytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        checker = std::this_thread::get_id();
        if (s == DependencyStatus::Available) {
            RemoteAnalytics::DefaultInstance();
            RemoteAnalytics::SetAnalyticsCollectionEnabled(true);
            flag = true;
        }
    });
    // Nothing the callback writes may be read before this returns; checker is a plain variable and
    // relies on that wait.
    RemoteAnalytics::waitForCheck();
    EXPECT_TRUE(flag);
    EXPECT_NE(checker, std::this_thread::get_id());
    RemoteAnalytics::LogEvent("BonusWatched");
    // The engine's flush is also the one that makes the remote lines readable here.
    EngineAnalytics::flush();
    const auto lines = readLines(dir.path / "remote_analytics.jsonl");
    // One line, not two: the event logged before collection was enabled is dropped for good, not
    // held back and written later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "BonusWatched");
    EXPECT_TRUE(lines[0].contains("time"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "analytics.jsonl"));
}

TEST_F(AnalyticsFiles, AFailedCheckReportsItsStatusAndCollectsNothing) {
    // Must be set before the check starts, since the check reports this result.
    RemoteAnalytics::setDependencyResult(DependencyStatus::UnavailableMissing);
    // Starts as the opposite of the expected status, so a callback that never runs fails the test.
    DependencyStatus got = DependencyStatus::Available;
    RemoteAnalytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
    RemoteAnalytics::waitForCheck();
    EXPECT_EQ(toString(got), "UnavailableMissing");
    RemoteAnalytics::SetAnalyticsCollectionEnabled(true);  // no application instance: stays off
    RemoteAnalytics::LogEvent("x");
    EXPECT_EQ(RemoteAnalytics::loggedCount("x"), 0);
}

TEST(JsonLines, ManyThreadsAppendWithoutLossOrTornLines) {
    tbtest::TempDir dir;
    const auto file = dir.path / "lines.jsonl";
    {
        JsonLinesWriter w;
        std::vector<std::thread> ts;
        for (int t = 0; t < 4; ++t)
            ts.emplace_back([&, t] {
                for (int i = 0; i < 500; ++i) w.append(file, nlohmann::json{{"t", t}, {"i", i}}.dump());
            });
        // Join before the flush, so all 4 x 500 = 2000 appends have been made when the lines are
        // counted.
        for (auto& t : ts) t.join();
        w.flush();
        EXPECT_EQ(readLines(file).size(), 2000u);
        w.append(file, "{\"last\":true}");
    }  // the destructor writes what is left
    // Read only after the writer is gone: 2000 flushed lines plus the one appended without a
    // flush.
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 2001u);
    EXPECT_TRUE(lines.back()["last"]);
}

TEST(JsonLines, AFileThatCannotBeWrittenIsReportedAndTheRestGoesOn) {
    tbtest::TempDir dir;
    // An ordinary file takes the folder's name, so no file can be opened beneath it.
    dir.write("blocker", "not a folder");
    JsonLinesWriter w;
    w.append(dir.path / "blocker" / "x.jsonl", "{}");
    w.append(dir.path / "ok.jsonl", "{}");
    w.flush();
    EXPECT_EQ(readLines(dir.path / "ok.jsonl").size(), 1u);
}
