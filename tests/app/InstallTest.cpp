// The game as a distribution installs it: it finds its content from its own folder wherever the
// tree is put, says where it looked when it cannot, and its manual lists what --help lists.
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string output;
};

Outcome shell(const std::string& cmd) {
    Outcome r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the built game alone in a folder: no content beside it, no build folder's link.
struct LoneGame : ::testing::Test {
    tbtest::TempDir dir;
    fs::path exe;
    void SetUp() override {
        fs::create_directories(dir.path / "bin");
        exe = dir.path / "bin" / "townbus";
        fs::copy_file(fs::path(TB_BINARY_DIR) / "townbus", exe);
    }
    Outcome run(const std::string& env, const std::string& args) {
        return shell("cd / && env -u TOWNBUS_CONTENT_DIR " + env + " " + quoted(exe) + " --headless --quiet --data-dir " +
                     quoted(dir.path / "data") + " " + args);
    }
};

TEST_F(LoneGame, WithoutContentItSaysWhereItLookedAndStops) {
    const Outcome r = run("", "--frames 1");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("townbus: cannot find the game's content"), std::string::npos) << r.output;
    // The installed layout beside the executable, and how to point the game elsewhere.
    EXPECT_NE(r.output.find((dir.path / "bin").string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("TOWNBUS_CONTENT_DIR"), std::string::npos) << r.output;
    // Nothing of the source tree is a fallback any more.
    EXPECT_EQ(r.output.find(TB_SOURCE_CONTENT), std::string::npos) << r.output;
}

TEST_F(LoneGame, TheEnvironmentNamesTheContentFolder) {
    const Outcome ok = run("TOWNBUS_CONTENT_DIR=" + quoted(TB_SOURCE_CONTENT), "--frames 60");
    EXPECT_EQ(ok.code, 0) << ok.output;
    const Outcome bad = run("TOWNBUS_CONTENT_DIR=" + quoted(dir.path / "nowhere"), "--frames 1");
    EXPECT_EQ(bad.code, 1) << bad.output;
    EXPECT_NE(bad.output.find((dir.path / "nowhere").string()), std::string::npos) << bad.output;
    // --content-dir still wins over the environment.
    const Outcome flag =
        run("TOWNBUS_CONTENT_DIR=" + quoted(dir.path / "nowhere"), "--frames 1 --content-dir " + quoted(TB_SOURCE_CONTENT));
    EXPECT_EQ(flag.code, 0) << flag.output;
}

// cmake --install into a folder of its own, then the tree moved elsewhere: the game starts from
// any working folder with the content it carries, and its binary names no folder of this build.
TEST(Install, AnInstalledTreePlaysFromAnyFolderAndCarriesNoBuildPath) {
    tbtest::TempDir dir;
    const fs::path prefix = dir.path / "staged";
    const Outcome install = shell(std::string(TB_CMAKE_COMMAND) + " --install " + quoted(TB_BINARY_DIR) + " --strip --prefix " +
                              quoted(prefix));
    ASSERT_EQ(install.code, 0) << install.output;
    const fs::path moved = dir.path / "moved";
    fs::rename(prefix, moved);
    fs::path exe;
    for (const auto& e : fs::recursive_directory_iterator(moved))
        if (e.path().filename() == "townbus" && e.is_regular_file()) exe = e.path();
    ASSERT_FALSE(exe.empty()) << "no townbus installed under " << moved;
    const Outcome play = shell("cd / && env -u TOWNBUS_CONTENT_DIR " + quoted(exe) + " --headless --quiet --frames 60 --data-dir " +
                           quoted(dir.path / "data"));
    EXPECT_EQ(play.code, 0) << play.output;
    const std::string binary = readFile(exe);
    // A sanitizer build keeps its source files' names for its reports (clang's also names each
    // lambda by its file), stripped or not; the build that ships carries none.
    if (binary.find("__asan_init") == std::string::npos) {
        EXPECT_EQ(binary.find(TB_BINARY_DIR), std::string::npos) << "the installed binary names the build folder";
        EXPECT_EQ(binary.find(TB_SOURCE_DIR), std::string::npos) << "the installed binary names the source tree";
    }
    // What a desktop needs: the entry, the metainfo, every icon size and the manual.
    const char* expected[] = {"applications/org.townbus.TownBus.desktop", "metainfo/org.townbus.TownBus.metainfo.xml",
                              "icons/hicolor/scalable/apps/org.townbus.TownBus.svg",
                              "icons/hicolor/16x16/apps/org.townbus.TownBus.png",
                              "icons/hicolor/512x512/apps/org.townbus.TownBus.png", "man/man6/townbus.6.gz"};
    for (const char* rel : expected) EXPECT_TRUE(fs::exists(moved / "share" / rel)) << rel;
}

// ---- the manual and --help

// Options by group, as `townbus --help` lists them.
std::map<std::string, std::set<std::string>> helpGroups(const std::string& help, std::set<std::string>& commands) {
    std::map<std::string, std::set<std::string>> groups;
    std::string group;
    const std::regex heading(R"(^([A-Z][A-Za-z ,&-]*):\s*$)");
    const std::regex option(R"(^\s+(?:-[A-Za-z],)?(--[a-z0-9-]+))");
    const std::regex command(R"(^\s+([a-z][a-z0-9-]*)\s)");
    std::istringstream in(help);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, heading)) group = m[1];
        else if (group == "Subcommands" && std::regex_search(line, m, command)) commands.insert(m[1]);
        else if (!group.empty() && group != "Subcommands" && std::regex_search(line, m, option))
            groups[group].insert(m[1]);
    }
    return groups;
}

// Options by .SS group under OPTIONS, and the commands under COMMANDS, as the manual lists them:
// each entry is a .TP whose next line names it.
std::map<std::string, std::set<std::string>> manGroups(const std::string& man, std::set<std::string>& commands,
                                                       std::set<std::string>& sections) {
    std::map<std::string, std::set<std::string>> groups;
    std::string section, group;
    bool entry = false;
    std::istringstream in(man);
    std::string line;
    const std::regex dashes(R"(\\-\\-([a-z0-9\\-]+))");
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            if (section.size() > 1 && section.front() == '"') section = section.substr(1, section.size() - 2);
            sections.insert(section);
            group.clear();
        } else if (line.rfind(".SS ", 0) == 0) {
            group = line.substr(4);
        } else if (line == ".TP") {
            entry = true;
            continue;
        } else if (entry && section == "OPTIONS") {
            for (std::sregex_iterator it(line.begin(), line.end(), dashes), end; it != end; ++it) {
                std::string name = (*it)[1];
                name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
                groups[group].insert("--" + name);
                break;  // the entry's own name; later ones are its argument's words
            }
        } else if (entry && section == "COMMANDS") {
            std::smatch m;
            if (std::regex_search(line, m, std::regex(R"(^\.B[IR]?\s+([a-z][a-z0-9\\-]*))")))
                commands.insert(std::regex_replace(std::string(m[1]), std::regex(R"(\\-)"), "-"));
        }
        entry = false;
    }
    return groups;
}

TEST(ManPage, ListsEveryOptionUnderTheGroupHelpGivesIt) {
    const Outcome help = shell(quoted(fs::path(TB_BINARY_DIR) / "townbus") + " --help");
    ASSERT_EQ(help.code, 0) << help.output;
    std::set<std::string> helpCommands, manCommands, sections;
    const auto fromHelp = helpGroups(help.output, helpCommands);
    const auto fromMan = manGroups(readFile(fs::path(TB_SOURCE_DIR) / "packaging" / "townbus.6.in"), manCommands, sections);
    ASSERT_FALSE(fromHelp.empty()) << help.output;
    for (const auto& [group, options] : fromHelp) {
        auto it = fromMan.find(group);
        ASSERT_NE(it, fromMan.end()) << "packaging/townbus.6.in has no \".SS " << group << "\" under OPTIONS";
        for (const auto& o : options)
            EXPECT_TRUE(it->second.count(o)) << "packaging/townbus.6.in does not list " << o << " under " << group;
    }
    for (const auto& [group, options] : fromMan) {
        auto it = fromHelp.find(group);
        ASSERT_NE(it, fromHelp.end()) << "the manual's group \"" << group << "\" is not in --help";
        for (const auto& o : options)
            EXPECT_TRUE(it->second.count(o)) << "the manual lists " << o << " under " << group << "; --help does not";
    }
    EXPECT_EQ(manCommands, helpCommands) << "the manual's COMMANDS and --help's subcommands differ";
    for (const char* s : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "FILES", "ENVIRONMENT", "EXIT STATUS"})
        EXPECT_TRUE(sections.count(s)) << "the manual has no section " << s;
}

}  // namespace
