// The command line and the content check against input that is not what the game expects: bad
// numbers, content folders the game could not run, data folders that hold other people's files.
#include "support/TempDir.hpp"

#include "generated/InstallLayout.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Run {
    int code;
    std::string output;
};

Run run(const std::string& exe, const std::string& args) {
    // `timeout` turns a run that would go on for ever into a failure instead of a hung test.
    const std::string cmd = "timeout 60 " + exe + " " + args + " 2>&1 </dev/null";
    Run r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Run townbus(const std::string& args) { return run(std::string(TB_BINARY_DIR) + "/townbus", args); }

std::string content() { return std::string(TB_SOURCE_CONTENT); }

struct CliHostile : ::testing::Test {
    tbtest::TempDir data;
    std::string headless() {
        return "--headless --quiet --content-dir " + content() + " --data-dir " + data.path.string();
    }
};

TEST_F(CliHostile, BadNumbersOnTheCommandLineAreClearErrors) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--frames 0", "--frames: Value 0 not in range"},
        {"--frames -5", "--frames: Value -5 not in range"},
        {"--seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
        {"--seed 18446744073709551616", "got \"18446744073709551616\""},
        {"--seed 12abc", "got \"12abc\""},
    };
    for (const auto& c : cases) {
        auto r = townbus(headless() + " " + c.args);
        EXPECT_NE(r.code, 0) << c.args << "\n" << r.output;
        EXPECT_NE(r.code, 124) << c.args << " ran on until the time-out";
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // The largest seed and a positive frame count still run.
    auto r = townbus(headless() + " --frames 3 --seed 18446744073709551615");
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(CliHostile, FreshDataRemovesOnlyTheGamesOwnFiles) {
    data.write("prefs.json", R"({"format": 1, "values": {"CASH_TOTAL": {"int": 5}}})");
    data.write("prefs.json.bak", "{}");
    data.write("prefs.json.corrupt-20260101T000000Z", "x");
    data.write("analytics.jsonl", "{}\n");
    auto r = townbus(headless() + " --frames 2 --fresh-data");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(data.path / "prefs.json.corrupt-20260101T000000Z"));
    std::ifstream in(data.path / "prefs.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("\"CASH_TOTAL\": {\"int\": 5}"), std::string::npos) << "started from empty: " << text;
}

TEST_F(CliHostile, FreshDataRefusesAFolderHoldingAnythingElseOrAPlainFile) {
    data.write("home/notes.txt", "mine");
    data.write("home/photos/a.png", "png");
    data.write("home/prefs.json", "{}");
    const fs::path home = data.path / "home";
    auto r = townbus("--headless --quiet --frames 2 --fresh-data --content-dir " + content() + " --data-dir " +
                     home.string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("--fresh-data: " + home.string() + " holds files that are not the game's"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("notes.txt"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(home / "notes.txt"));
    EXPECT_TRUE(fs::exists(home / "photos/a.png"));
    EXPECT_TRUE(fs::exists(home / "prefs.json")) << "nothing is removed when the folder is refused";

    data.write("plain", "a file, not a folder");
    const fs::path plain = data.path / "plain";
    r = townbus("--headless --quiet --frames 2 --fresh-data --content-dir " + content() + " --data-dir " +
                plain.string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(plain.string() + " is not a folder"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_regular_file(plain)) << "a plain file never becomes a folder";
}

TEST_F(CliHostile, CheckContentRefusesContentTheGameCannotRun) {
    auto problemsIn = [](const fs::path& dir) { return townbus("check-content " + dir.string()); };
    const std::string scene = R"({"objects": [{"name": "A"}]})";

    tbtest::TempDir empty;
    auto r = problemsIn(empty.path);
    EXPECT_EQ(r.code, 1) << r.output;
    for (const char* name : {"Splash", "MainMenu", "1", "2"})
        EXPECT_NE(r.output.find("scenes/" + std::string(name) + ".json: /: missing: "), std::string::npos)
            << name << "\n"
            << r.output;

    tbtest::TempDir odd;
    for (const char* name : {"Splash", "MainMenu", "2"}) odd.write("scenes/" + std::string(name) + ".json", scene);
    fs::create_directories(odd.path / "scenes/1.json");
    fs::create_symlink(odd.path / "gone.json", odd.path / "scenes/Extra.json");
    odd.write("scenes/Menu2.json",
              R"({"objects": [{"name": "L", "components": [{"type": "LoadingGame", "sceneName": "Garage"}]}]})");
    r = problemsIn(odd.path);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("scenes/1.json: /: is a folder, not a file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/1.json: /: missing: levels are played in it"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scenes/Extra.json: /: is a link to " + (odd.path / "gone.json").string() +
                            ", which is not there"),
              std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find("scenes/Garage.json: /: missing: named at scenes/Menu2.json: /objects/0/components/0/sceneName"),
        std::string::npos)
        << r.output;
}

TEST_F(CliHostile, AnInstalledGameReadsItsInstalledContent) {
    // The layout `cmake --install` makes with this build's folders: by default
    // <prefix>/bin/townbus beside <prefix>/share/townbus/content.
    tbtest::TempDir prefix;
    fs::create_directories(prefix.path / "bin");
    const fs::path exe = prefix.path / "bin/townbus";
    std::error_code ec;
    fs::create_hard_link(std::string(TB_BINARY_DIR) + "/townbus", exe, ec);
    if (ec) fs::copy_file(std::string(TB_BINARY_DIR) + "/townbus", exe);
    const fs::path installed = (prefix.path / "bin" / tb::install::kContentFromBinDir).lexically_normal();
    fs::create_directories(installed / "scenes");
    fs::copy(content(), installed, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A scene only the installed copy has, so the test sees which content the game read.
    std::ofstream(installed / "scenes/OnlyInstalled.json") << R"({"objects": [{"name": "Installed"}]})";

    auto r = run(exe.string(), "check-content");
    EXPECT_NE(r.output.find("in " + installed.string()), std::string::npos) << r.output;
    r = run(exe.string(), "--headless --quiet --frames 2 --start-scene OnlyInstalled --data-dir " + data.path.string());
    EXPECT_EQ(r.code, 0) << r.output;
}

}  // namespace
