// The game built without the simulated ad network and the remote analytics: it runs the house
// panels where ads would stand, and nothing it does leaves the game: no event file is written.
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

int run(const std::string& exe, const std::string& args, std::string& output) {
    const std::string cmd = std::string(TB_BINARY_DIR) + "/" + exe + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string script() { return std::string(TB_SOURCE_DIR) + "/tests/scenarios/without_ads/house_panels.tbs"; }

TEST(WithoutAds, HousePanelsStandWhereAdsWouldAndNoEventIsSent) {
    tbtest::TempDir data;
    std::string out;
    const int code = run("townbus-without-ads",
                         "--headless --quiet --fresh-data --script " + script() + " --content-dir " + TB_SOURCE_CONTENT +
                             " --data-dir " + data.path.string() + " --remote-analytics-deps available",
                         out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_FALSE(fs::exists(data.path / "analytics.jsonl")) << "an analytics event was written";
    EXPECT_FALSE(fs::exists(data.path / "remote_analytics.jsonl")) << "a remote analytics event was written";
    EXPECT_TRUE(fs::exists(data.path / "prefs.json")) << "progress is still saved";
}

// The same script fails on the game with ads: it is the build, not the script, that keeps them out.
TEST(WithoutAds, TheGameWithAdsBringsTheNetworkUp) {
    tbtest::TempDir data;
    std::string out;
    const int code = run("townbus", "--headless --quiet --fresh-data --script " + script() + " --content-dir " +
                                        TB_SOURCE_CONTENT + " --data-dir " + data.path.string() + " --ads-fill 1",
                         out);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("isAdmobInitialized"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(data.path / "analytics.jsonl"));
}

}  // namespace
