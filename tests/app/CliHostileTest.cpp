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
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one command left behind: its exit code, and standard output and standard error merged in
// one text, so a test can look for a message without caring which stream carried it.
struct Run {
    int code;
    std::string output;
};

// Runs the line through popen, so a shell parses it: `exe` may carry a prefix such as `env
// NAME=value`, and an argument that holds spaces must come with its own quotes. Standard input is
// /dev/null, so the program finds end of file there instead of waiting for a terminal.
Run run(const std::string& exe, const std::string& args) {
    // `timeout` turns a run that would go on for ever into a failure instead of a hung test.
    const std::string cmd = "timeout 60 " + exe + " " + args + " 2>&1 </dev/null";
    // The code stays -1 if the shell could not be started; no exit code is negative, so -1 cannot
    // pass for one a test expects.
    Run r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    // The loop above has read to the end of the output by now. pclose waits for the command to
    // finish, and a command still blocked on a full pipe would never do so.
    const int status = pclose(p);
    // pclose gives a wait status, not the exit code itself: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS takes the 2 out of it. An end by a signal has no exit code and becomes
    // -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Run townbus(const std::string& args) { return run(std::string(TB_BINARY_DIR) + "/townbus", args); }

std::string content() { return std::string(TB_SOURCE_CONTENT); }

// GoogleTest builds a new fixture for each test, so each starts with its own `data` folder and no
// save carries over from one test to the next.
struct CliHostile : ::testing::Test {
    tbtest::TempDir data;
    // The options shared by most runs. Tests that need another data folder, or a run without
    // --headless, write out their own line, as this one already names `data` as the data folder.
    std::string headless() {
        return "--headless --quiet --content-dir " + content() + " --data-dir " + data.path.string();
    }
};

TEST_F(CliHostile, BadNumbersOnTheCommandLineAreClearErrors) {
    // 18446744073709551616 is 2^64, one more than a 64-bit unsigned seed can hold, and 12abc
    // begins with a good number, so reading only the leading digits would let it through.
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
        // 124 is what `timeout` returns when it stops a command. It is not 0 either, so without
        // this line a run that ignored the bad number and went on would pass the check above.
        EXPECT_NE(r.code, 124) << c.args << " ran on until the time-out";
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // The largest seed and a positive frame count still run.
    auto r = townbus(headless() + " --frames 3 --seed 18446744073709551615");
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(CliHostile, FreshDataRemovesOnlyTheGamesOwnFiles) {
    // One file of each kind the game may leave in its data folder: the save, its backup, a damaged
    // save set aside under a dated name, and the analytics log. With nothing foreign among them,
    // --fresh-data has to accept the folder.
    data.write("prefs.json", R"({"format": 1, "values": {"CASH_TOTAL": {"int": 5}}})");
    data.write("prefs.json.bak", "{}");
    data.write("prefs.json.corrupt-20260101T000000Z", "x");
    data.write("analytics.jsonl", "{}\n");
    auto r = townbus(headless() + " --frames 2 --fresh-data");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(data.path / "prefs.json.corrupt-20260101T000000Z"));
    // The run may write a new prefs.json, so the test asks what the file holds and not whether it
    // exists. If there is none, the stream yields an empty text and the check below holds as well.
    std::ifstream in(data.path / "prefs.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("\"CASH_TOTAL\": {\"int\": 5}"), std::string::npos) << "started from empty: " << text;
}

TEST_F(CliHostile, FreshDataRefusesAFolderHoldingAnythingElseOrAPlainFile) {
    // The folder mixes two foreign files, one of them a level down, with a prefs.json that
    // --fresh-data could remove. That last file shows whether the whole folder is checked before
    // anything is deleted.
    data.write("home/notes.txt", "mine");
    data.write("home/photos/a.png", "png");
    data.write("home/prefs.json", "{}");
    const fs::path home = data.path / "home";
    // The line is spelled out because headless() would name `data` itself as the data folder, and
    // here it has to be the `home` folder inside it.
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

    // The second refusal: the data folder's path exists but is a regular file. The check at the
    // end makes sure it was neither removed nor replaced by a folder.
    data.write("plain", "a file, not a folder");
    const fs::path plain = data.path / "plain";
    r = townbus("--headless --quiet --frames 2 --fresh-data --content-dir " + content() + " --data-dir " +
                plain.string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(plain.string() + " is not a folder"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_regular_file(plain)) << "a plain file never becomes a folder";
}

TEST_F(CliHostile, CheckContentRefusesContentTheGameCannotRun) {
    // check-content takes the folder as a plain argument and needs no data folder. It exits with 1
    // when it finds problems, where the game itself exits with 2 on content it refuses.
    auto problemsIn = [](const fs::path& dir) { return townbus("check-content " + dir.string()); };
    const std::string scene = R"({"objects": [{"name": "A"}]})";

    // With nothing in the folder, each of the four scenes the game cannot do without has to be
    // reported, not just the first one found missing.
    tbtest::TempDir empty;
    auto r = problemsIn(empty.path);
    EXPECT_EQ(r.code, 1) << r.output;
    for (const char* name : {"Splash", "MainMenu", "1", "2"})
        EXPECT_NE(r.output.find("scenes/" + std::string(name) + ".json: /: missing: "), std::string::npos)
            << name << "\n"
            << r.output;

    // Three of the four needed scenes are good here, which leaves scenes/1.json as the only needed
    // one that is wrong. The other two faults are in scenes beyond those four.
    tbtest::TempDir odd;
    for (const char* name : {"Splash", "MainMenu", "2"}) odd.write("scenes/" + std::string(name) + ".json", scene);
    fs::create_directories(odd.path / "scenes/1.json");
    // A symbolic link can be made to a target that does not exist, and gone.json is never written,
    // so this link leads nowhere.
    fs::create_symlink(odd.path / "gone.json", odd.path / "scenes/Extra.json");
    // Menu2 is a sound scene in itself, but its LoadingGame names a scene Garage that has no file.
    // The problem is reported under the missing file, with the place that names it.
    odd.write("scenes/Menu2.json",
              R"({"objects": [{"name": "L", "components": [{"type": "LoadingGame", "sceneName": "Garage"}]}]})");
    r = problemsIn(odd.path);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("scenes/1.json: /: is a folder, not a file"), std::string::npos) << r.output;
    // The folder called 1.json gives two problems: it is the wrong kind of thing, and the scene it
    // stands in for still counts as missing.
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
    // A hard link saves copying the program, but it cannot cross file systems, and the temporary
    // folder may be on another one than the build. The error code form does not throw, so the copy
    // can step in.
    fs::create_hard_link(std::string(TB_BINARY_DIR) + "/townbus", exe, ec);
    if (ec) fs::copy_file(std::string(TB_BINARY_DIR) + "/townbus", exe);
    // The constant leads from the bin folder to the content. lexically_normal takes out the steps
    // back up, so in the default layout bin/../share/townbus/content becomes
    // share/townbus/content, the form in which the output below has to show it.
    const fs::path installed = (prefix.path / "bin" / tb::install::kContentFromBinDir).lexically_normal();
    fs::create_directories(installed / "scenes");
    // The scenes folder exists already, so the copy has to merge into it.
    fs::copy(content(), installed, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A scene only the installed copy has, so the test sees which content the game read.
    std::ofstream(installed / "scenes/OnlyInstalled.json") << R"({"objects": [{"name": "Installed"}]})";

    // Neither run here is given --content-dir: the program has to find the content from where it
    // is installed. This one is checked only for the folder it names, not for its exit code.
    auto r = run(exe.string(), "check-content");
    EXPECT_NE(r.output.find("in " + installed.string()), std::string::npos) << r.output;
    r = run(exe.string(), "--headless --quiet --frames 2 --start-scene OnlyInstalled --data-dir " + data.path.string());
    EXPECT_EQ(r.code, 0) << r.output;
}

// Returns the whole file as bytes. A missing file gives an empty text, so a search for something
// that should still be there fails for a deleted save just as for an emptied one.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty --data-dir once fell back to the default folder, which --fresh-data then emptied.
TEST_F(CliHostile, AnEmptyDataFolderIsAnErrorAndTheDefaultFolderIsSpared) {
    // With XDG_DATA_HOME set to `home`, the default data folder is home/townbus. The 700 stored
    // there is the mark looked for after the run.
    data.write("home/townbus/prefs.json", R"({"format": 1, "values": {"CASH_TOTAL": {"int": 700}}})");
    const std::string env = "env XDG_DATA_HOME=" + (data.path / "home").string() + " ";
    // run() is called directly so that `env` can stand before the program and set the variable for
    // this run alone. The escaped quotes make the shell pass an empty argument; without them
    // --data-dir would take the next option as its value.
    auto r = run(env + std::string(TB_BINARY_DIR) + "/townbus",
                 "--headless --quiet --frames 2 --fresh-data --data-dir \"\" --content-dir " + content());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("--data-dir: the data folder must be named; it is empty"), std::string::npos) << r.output;
    EXPECT_NE(readFile(data.path / "home/townbus/prefs.json").find("700"), std::string::npos)
        << "the default folder's save is untouched";
}

// A script named on the command line is read only if it is a file of a sensible size: a FIFO
// once waited for a writer for ever, /dev/zero filled the memory until the game aborted.
TEST_F(CliHostile, AScriptThatIsNotAFileIsRefusedAtOnce) {
    const fs::path fifo = data.path / "script.fifo";
    // An ASSERT, as without the FIFO the first case would only try a path that does not exist.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string script;
        const char* why;
    } cases[] = {
        {fifo.string(), "it is a FIFO, not a file"},
        {"/dev/zero", "it is a character device, not a file"},
    };
    for (const auto& c : cases) {
        auto r = townbus(headless() + " --script " + c.script);
        // The exit code has to be 1, so a run that hung on the FIFO until the time-out, ending
        // with 124, fails here.
        EXPECT_EQ(r.code, 1) << c.script << "\n" << r.output;
        EXPECT_NE(r.output.find(c.script + ": cannot read the script: " + c.why), std::string::npos) << r.output;
    }
    // 5 << 20 is 5242880 bytes, and a # begins a comment in a script, so nothing but the size can
    // be wrong with this file. The check looks for the words about the limit and leaves its value
    // open.
    data.write("big.tbs", std::string(5u << 20, '#'));
    auto r = townbus(headless() + " --script " + (data.path / "big.tbs").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("bytes allowed"), std::string::npos) << r.output;
}

// A --script-arg value is data: it fills one word or one quoted text and never becomes words,
// operators or comments of the script.
TEST_F(CliHostile, ScriptArgumentsAreDataNeverScriptText) {
    // The block expects a pref that is never set, so entering it fails the script. With LEVEL=1
    // the condition is false, the block is skipped and the script passes.
    data.write("if.tbs", "if ${LEVEL} in 3 9\nexpect pref NeverSet == 1\nend\n");
    // The value is stored and then compared, so the script passes only if the # and the spaces
    // came through whole.
    data.write("quoted.tbs", "prefs Note string \"${V}\"\nexpect pref Note == \"a # x\"\n");
    data.write("bare.tbs", "prefs Note string ${V}\n");
    data.write("word.tbs", "${CMD} 3\n");
    data.write("op.tbs", "if a ${OP} a\nend\n");
    // The quotes inside `arg` are for the shell and keep a value with spaces in one argument. In
    // OP=== the name ends at the first equals sign, so the value is ==, the very operator the line
    // needs, and it is still refused.
    const struct {
        const char* script;
        const char* arg;
        int code;
        const char* output;
    } cases[] = {
        {"if.tbs", "LEVEL=1", 0, "passed"},
        // Spliced in as text, "1 in 1" once made the condition true.
        {"if.tbs", "\"LEVEL=1 in 1\"", 1,
         "if.tbs:1: if ${LEVEL} in 3 9: the argument LEVEL is \"1 in 1\", which holds a space; a bare word cannot"},
        {"quoted.tbs", "\"V=a # x\"", 0, "passed"},
        // Spliced in as text, the "#" began a comment and cut the value.
        {"bare.tbs", "\"V=a # x\"", 1, "bare.tbs:1: prefs Note string ${V}: the argument V is \"a # x\""},
        {"word.tbs", "CMD=frames", 1,
         "word.tbs:1: ${CMD} 3: a line's first word is a command, never a script argument"},
        {"op.tbs", "OP===", 1, "op.tbs:1: if a ${OP} a: expected if WORD == WORD"},
    };
    for (const auto& c : cases) {
        auto r = townbus(headless() + " --script " + (data.path / c.script).string() + " --script-arg " + c.arg);
        EXPECT_EQ(r.code, c.code) << c.script << " " << c.arg << "\n" << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.script << " " << c.arg << "\n" << r.output;
    }
    // A line break cannot be in any word or text of a script.
    auto r = townbus(headless() + " --script " + (data.path / "quoted.tbs").string() +
                     " --script-arg \"$(printf 'V=a\\nframes 1')\"");
    // The shell's printf turns \n into a real line break, and the quotes around the substitution
    // keep it in one argument. The exit code is 2, not the 1 of the script errors above, and the
    // message names the option instead of a script line.
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("townbus: --script-arg: V: a value is one word or text of the script"), std::string::npos)
        << r.output;
}

TEST_F(CliHostile, AScreenshotThatCannotBeWrittenSaysWhy) {
    // The first case names a folder that exists, the second a file whose parent folder does not.
    // Each needs its own explanation, so the reason is compared and not just the exit code.
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {data.path.string(), "it is a folder; name the PNG file to write in it"},
        {(data.path / "nowhere/shot.png").string(),
         "there is no folder " + (data.path / "nowhere").string() + " to write it in"},
    };
    for (const auto& c : cases) {
        auto r = townbus("--quiet --frames 2 --content-dir " + content() + " --data-dir " + data.path.string() +
                         " --screenshot " + c.file);
        EXPECT_EQ(r.code, 2) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find("--screenshot " + c.file + ": " + c.why), std::string::npos) << r.output;
    }
}

// Content the game once ran although it could not be meant, and that check-content let through:
// now both refuse it, in the same words, as both read it through one rule set.
TEST_F(CliHostile, TheGameAndCheckContentRefuseTheSameContent) {
    // A path the rules take, to break one thing at a time.
    auto path = [](const std::string& fields, bool execute = true) {
        // `fields` is pasted in behind the last member of the LerpPathScript, so it has to begin
        // with a comma or be empty. With `execute` false the object has no ExecuteLerp, so nothing
        // on it starts the path.
        return R"({"name": "Lift", "components": [{"type": "LerpPathScript", "m_pointTemplate": "template:LerpPoint", )"
               R"("LerpHolder": "@Lift/Path", "m_LerpPoints": ["@Lift/Path/P1"])" +
            fields + "}" + (execute ? R"(, {"type": "ExecuteLerp"})" : "") +
            R"(], "children": [{"name": "Path", "children": [{"template": "LerpPoint", "name": "P1", "position": [0, 0, 4]}]}]})";
    };
    std::string crowd = R"({"name": "Crowd", "children": [)";
    // 10001 children is one more than an object may hold. Each gets a name of its own, p0 to
    // p10000, so that the rule against siblings of one name is not broken too.
    for (int i = 0; i < 10001; ++i)
        crowd += std::string(i ? ", " : "") + R"({"name": "p)" + std::to_string(i) + R"("})";
    crowd += "]}";
    // `problem` is a part of the expected message, searched for in the output of both programs. In
    // the case of the repeated key, column 28 is where the second "name" begins, counted from 1 at
    // the opening brace.
    const struct {
        const char* what;
        std::string objects;  // the scene's "objects"
        std::string problem;
        std::string sheet = {};  // sprites/sheet.json, when not the game's own
        std::string text = {};   // the whole file, when not made from objects
    } cases[] = {
        {"two siblings of one name", R"([{"name": "Stop"}, {"name": "Stop"}])",
         "scenes/A.json: /objects/1: another object here is named \"Stop\" too"},
        {"two cameras", R"([{"name": "Eye", "components": [{"type": "Camera"}, {"type": "Camera"}]}])",
         "scenes/A.json: /objects/0/components/1/type: a second Camera on one object"},
        {"two rect transforms",
         R"([{"name": "Box", "components": [{"type": "RectTransform"}, {"type": "RectTransform"}]}])",
         "scenes/A.json: /objects/0/components/1/type: a second RectTransform on one object"},
        {"a key given twice",
         "",
         "scenes/A.json: /: invalid JSON at line 1, column 28: the key \"name\" is given twice",
         {},
         R"({"objects": [{"name": "A", "name": "B"}]})"},
        {"a lerp time of 0", "[" + path(R"(, "m_lerpTime": 0)") + "]",
         "/objects/0/components/0/m_lerpTime: LerpPathScript.m_lerpTime is 0; it must be from"},
        {"a negative point time",
         "[" + path(R"(, "m_dynamicTime": true, "m_dynamicPointTimes": [{"m_time": -1}])") + "]",
         "m_dynamicPointTimes[0].m_time is -1; a segment takes from 0.001 to 86400 s"},
        {"a font size of -5", R"([{"name": "T", "components": [{"type": "Text", "fontSize": -5}]}])",
         "/objects/0/components/0/fontSize: Text.fontSize is -5; it must be from 1 to 500"},
        {"a font size of 1e9", R"([{"name": "T", "components": [{"type": "Text", "fontSize": 1000000000}]}])",
         "Text.fontSize is 1000000000; it must be from 1 to 500"},
        {"a zero scale", R"([{"name": "Flat", "scale": [1, 0, 1]}])",
         "scenes/A.json: /objects/0/scale: a scale of 0 flattens the object to nothing"},
        {"10001 children", "[" + crowd + "]", "/objects/0/children: 10001 children; an object holds at most 10000"},
        {"a byte-order mark", "", "the text starts with a byte-order mark", {}, "\xEF\xBB\xBF{\"objects\": []}"},
        {"a NUL in a name", R"([{"name": "A\u0000B"}])",
         "scenes/A.json: /objects/0/name: a name cannot hold control characters"},
        {"a started path without points",
         R"([{"name": "Lift", "components": [{"type": "LerpPathScript", "m_pointTemplate": "template:LerpPoint", )"
         R"("LerpHolder": "@Lift/Path"}, {"type": "ExecuteLerp"}], "children": [{"name": "Path"}]}])",
         "m_LerpPoints is empty, but an ExecuteLerp starts the path: a path needs at least one point"},
        {"m_numberOfPoints 2^31-1", "[" + path(R"(, "m_numberOfPoints": 2147483647)") + "]",
         "LerpPathScript.m_numberOfPoints is 2147483647; it must be from 0 to 1000"},
        {"a missing sprite", R"([{"name": "Pic", "components": [{"type": "Image", "sprite": "no_such_sprite"}]}])",
         "Image.sprite: no sprite named \"no_such_sprite\""},
        {"a broken sprite sheet", R"([{"name": "Pic", "components": [{"type": "Image", "sprite": "white"}]}])",
         "expected an object of sprites by name", R"({"sprites": 5})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tbtest::TempDir dir;
        fs::create_directories(dir.path / "templates");
        // The objects made by path() refer to the LerpPoint template, so it has to be there, or
        // they would fail for a reason other than the one under test.
        fs::copy_file(content() + "/templates/LerpPoint.json", dir.path / "templates/LerpPoint.json");
        // A case without a sheet of its own gets the game's sprites, so that only the fault it is
        // about remains in the folder.
        if (c.sheet.empty()) dir.addGameSprites();
        else dir.write("sprites/sheet.json", c.sheet);
        dir.write("scenes/A.json", c.text.empty() ? R"({"objects": )" + c.objects + "}" : c.text);
        auto checked = townbus("check-content " + dir.path.string());
        // The folder holds scene A alone, so the needed scenes are reported missing as well and
        // the exit code would be 1 in any case. It is the search for the message that proves the
        // case.
        EXPECT_EQ(checked.code, 1) << checked.output;
        EXPECT_NE(checked.output.find(c.problem), std::string::npos) << checked.output.substr(0, 3000);
        // Starting in scene A makes the game load the faulty scene itself. It has to stop with 2
        // and the same words that check-content gave; the printed output is cut to 3000 characters
        // to keep a failure readable.
        auto played = townbus("--headless --quiet --frames 2 --start-scene A --content-dir " + dir.path.string() +
                              " --data-dir " + data.path.string());
        EXPECT_EQ(played.code, 2) << played.output.substr(0, 3000);
        EXPECT_NE(played.output.find(c.problem), std::string::npos) << played.output.substr(0, 3000);
    }
}

}  // namespace
