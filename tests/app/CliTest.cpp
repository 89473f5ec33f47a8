// The townbus command line as a newcomer and CI use it: scripts pass with 0, fail with 1 naming
// the line, broken content stops with 2 naming file, pointer and reason.
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// What a finished child process left behind: its exit code and all it printed. A code of -1 means
// the shell could not be started or did not exit normally, so it never matches the 0, 1 or 2 that
// the tests expect.
struct Run {
    int code;
    std::string output;
};

// Blocks until the program ends. The shell splits args at spaces and interprets quotes, $ and *,
// so callers pass plain words and paths without such characters.
Run townbus(const std::string& args) {
    // popen hands back only standard output; 2>&1 joins standard error to it, so a message is
    // found whichever stream it was written to.
    const std::string cmd = std::string(TB_BINARY_DIR) + "/townbus " + args + " 2>&1";
    Run r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // The loop reads until fread returns 0 at the end of the output, and only then is pclose
    // called. Closing the pipe earlier could cut off a program that is still writing. Appending
    // exactly n bytes keeps a short last block right.
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    // pclose returns a wait status, not the exit code itself, so the macros must unpack it before
    // a test can compare it with 1 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string contentDir() { return std::string(TB_SOURCE_CONTENT); }

// Googletest builds a new fixture for each test, so tests do not share a data folder. Runs within
// one test do share it, along with any script written there through data.write.
struct Cli : ::testing::Test {
    tbtest::TempDir data;
    // The result ends without a space, so whatever a caller appends has to start with one.
    std::string common() {
        return "--headless --quiet --content-dir " + contentDir() + " --data-dir " + data.path.string();
    }
};

TEST_F(Cli, APassingScriptExitsZero) {
    auto r = townbus(common() + " --script " + std::string(TB_TEST_DATA) + "/../scenarios/sandbox_button_sequence.tbs");
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST_F(Cli, AFailingExpectExitsOneNamingItsLine) {
    auto r = townbus(common() + " --script " + std::string(TB_TEST_DATA) + "/failing_expect.tbs");
    EXPECT_EQ(r.code, 1) << r.output;
    // The search is for a part of the output because the script's folder comes before its name and
    // differs between machines. The text pins the line number and the command as written.
    EXPECT_NE(r.output.find("failing_expect.tbs:3: expect pref SelfTestCount == 99"), std::string::npos) << r.output;
}

TEST_F(Cli, AnUnknownCommandFailsAtItsLineBeforeAnythingRuns) {
    auto r = townbus(common() + " --script " + std::string(TB_TEST_DATA) + "/unknown_command.tbs");
    EXPECT_EQ(r.code, 1) << r.output;
    // A script that cannot be understood ends with 1, like a failed expectation; 2 is for content
    // or a command line the program cannot use.
    EXPECT_NE(r.output.find("unknown_command.tbs:2: jump 3: unknown command \"jump\""), std::string::npos) << r.output;
}

// Each reading a script can make fails at its line, naming what it found; the passing uses are
// in tests/scenarios/language_*.tbs.
TEST_F(Cli, ScriptReadingsThatDoNotHoldFailAtTheirLine) {
    // Each failure text starts with the colon that follows the file name, so the two join into one
    // string: "failing_place.tbs" and ":2: place ..." give "failing_place.tbs:2: place ...". The
    // rotation case stops at "89." so that the decimals may vary.
    const struct {
        const char* file;
        const char* failure;
    } cases[] = {
        {"failing_count_event.tbs",
         ":4: expect count event \"Parking Mode2\" == 2: the event \"Parking Mode2\" was sent 1 time"},
        {"failing_count_log.tbs",
         ":3: expect count log \"Scene \\\"1\\\" loaded\" > 1: the log line with \"Scene \"1\" loaded\" appeared 1 "
         "time"},
        {"failing_enabled.tbs",
         ":3: expect enabled Canvas/FuelGauge/FuelIcon#Animator: Canvas/FuelGauge/FuelIcon#Animator is disabled"},
        {"failing_disabled.tbs", ":3: expect disabled Buses/CityBus#BoxCollider: Buses/CityBus#BoxCollider is enabled"},
        {"failing_playing.tbs", ":4: expect playing Sounds/Beep#AudioSource: Sounds/Beep#AudioSource is not playing"},
        {"failing_starts.tbs",
         ":5: expect field Sounds/Beep#AudioSource.starts == 2: Sounds/Beep#AudioSource.starts is 1, not == 2"},
        {"failing_position.tbs",
         ":5: expect field VehicleManager.activeVehicle#Transform.rotation.y < 80: "
         "VehicleManager.activeVehicle#Transform.rotation.y is 89."},
        {"failing_listener_volume.tbs",
         ":3: expect field AudioListener.volume == 0.5: AudioListener.volume is 0.25, not == 0.5"},
        {"failing_game_state.tbs",
         ":6: expect field Playerprefz.CurrentTimeScale == 0: Playerprefz.CurrentTimeScale is 1, not == 0"},
        {"failing_mobile_controller.tbs",
         ":4: expect field VehicleManager.mobileController == \"SteeringWheel\": VehicleManager.mobileController is "
         "\"TouchButtons\""},
        {"failing_place.tbs", ":2: place VehicleManager.activeVehicle 0 0 0 0: there is no active player vehicle"},
        {"failing_preset.tbs",
         ":4: expect active GamePlayManager.AllVehicles[0]: GamePlayManager.AllVehicles[0] is not active"},
        {"failing_preset_value.tbs",
         ":1: preset GamePlayManager.vehicleNo \"three\": GameManager: expected a whole number, got \"three\""},
    };
    for (const auto& c : cases) {
        // These runs share the fixture's data folder, so --fresh-data keeps what one script saved
        // from changing what the next one reads.
        auto r = townbus(common() + " --fresh-data --script " + std::string(TB_TEST_DATA) + "/" + c.file);
        EXPECT_EQ(r.code, 1) << c.file << "\n" << r.output;
        // EXPECT rather than ASSERT lets the loop go on, so one run of the test reports every case
        // that fails.
        EXPECT_NE(r.output.find(std::string(c.file) + c.failure), std::string::npos) << r.output;
    }
}

// The autopilot's drivers by name: each one the language has is taken, any other word fails at its
// line and names the ones there are.
TEST_F(Cli, TheAutopilotTakesItsDriversByName) {
    // All four accepted words stand in one script, so exit 0 means that none of these lines was
    // refused.
    data.write("drivers.tbs", "autopilot on\nautopilot human\nautopilot novice\nautopilot off\n");
    auto known = townbus(common() + " --script " + (data.path / "drivers.tbs").string());
    EXPECT_EQ(known.code, 0) << known.output;
    data.write("sideways.tbs", "autopilot novice\nautopilot sideways\n");
    auto unknown = townbus(common() + " --script " + (data.path / "sideways.tbs").string());
    EXPECT_EQ(unknown.code, 1) << unknown.output;
    EXPECT_NE(
        unknown.output.find(
            "sideways.tbs:2: autopilot sideways: autopilot on, autopilot human, autopilot novice or autopilot off"),
        std::string::npos)
        << unknown.output;
}

TEST_F(Cli, ScriptArgumentsFillTheScriptAndAMissingOneFailsAtItsLine) {
    data.write("s.tbs",
               "prefs CASH_TOTAL int ${CASH}\nif ${MODE} == quick\nexpect pref CASH_TOTAL == ${CASH}\nend\n"
               "if ${MODE} != quick\nexpect pref CASH_TOTAL == 0\nend\n");
    const std::string script = " --script " + (data.path / "s.tbs").string();
    auto quick = townbus(common() + script + " --script-arg CASH=75 --script-arg MODE=quick");
    EXPECT_EQ(quick.code, 0) << quick.output;
    auto slow = townbus(common() + script + " --script-arg CASH=75 --script-arg MODE=slow");
    EXPECT_EQ(slow.code, 1) << slow.output;
    EXPECT_NE(slow.output.find("s.tbs:6: expect pref CASH_TOTAL == 0: CASH_TOTAL is 75"), std::string::npos)
        << slow.output;
    auto missing = townbus(common() + script + " --script-arg CASH=75");
    EXPECT_EQ(missing.code, 1) << missing.output;
    EXPECT_NE(missing.output.find("s.tbs:2: if ${MODE} == quick: the script needs the argument MODE"),
              std::string::npos)
        << missing.output;
    // An argument without a name is an error of the command line, not of the script, hence 2
    // instead of 1.
    auto unnamed = townbus(common() + script + " --script-arg =75");
    EXPECT_EQ(unnamed.code, 2) << unnamed.output;
}

TEST_F(Cli, CommandsOfLaterSystemsSayTheyAreNotAvailableOrRun) {
    data.write("s.tbs", "scene Sandbox\ndrive 1 0\n");
    auto r = townbus(common() + " --script " + (data.path / "s.tbs").string());
    // With the vehicle package in the build the command drives (there is no bus in the Sandbox,
    // so it reports that); without it, it says it is not available.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("s.tbs:2: drive 1 0:"), std::string::npos) << r.output;
}

TEST_F(Cli, BrokenContentStopsWithFilePointerAndReason) {
    tbtest::TempDir content;
    // The key fieldOfVeiw is misspelt on purpose. The pointer expected below leads to it: first
    // object, first component, then the key.
    content.write("scenes/Splash.json",
                  R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fieldOfVeiw": 60}]}]})");
    // common() cannot be used here because it names the real content folder.
    auto r = townbus("--headless --quiet --frames 5 --content-dir " + content.path.string() + " --data-dir " +
                     data.path.string());
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("scenes/Splash.json: /objects/0/components/0/fieldOfVeiw: unknown field"),
              std::string::npos)
        << r.output;
}

TEST_F(Cli, CheckContentListsEveryProblemAndFailsOrPassesOnTheRealContent) {
    tbtest::TempDir content;
    // Each file has one mistake of a different kind. A check that stopped at the first would miss
    // the one in B.json.
    content.write("scenes/A.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    content.write("scenes/B.json", R"({"objects": [{"name": "B", "rotation": "up"}]})");
    auto bad = townbus("check-content " + content.path.string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("scenes/A.json: /objects/0/components/0/type"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("scenes/B.json: /objects/0/rotation"), std::string::npos) << bad.output;
    // The real content must pass too; otherwise a check that refused everything would satisfy the
    // lines above.
    auto good = townbus("check-content " + contentDir());
    EXPECT_EQ(good.code, 0) << good.output;
}

// check-content and the game read a scene's top level through the same code, so a scene that
// one refuses the other refuses with the same words.
TEST_F(Cli, CheckContentAndTheGameAgreeOnASceneTopLevel) {
    // Three ways to get the top level wrong: an unknown key beside "objects", an array instead of
    // an object, and an object without "objects".
    const struct {
        const char* doc;
        const char* problem;
    } cases[] = {
        {R"({"objects": [], "objectz": []})", "scenes/A.json: /objectz: unknown scene field \"objectz\""},
        {R"([{"name": "A"}])", "scenes/A.json: /: a scene file holds an object with \"objects\""},
        {R"({"comment": "no objects"})", "scenes/A.json: /: a scene file needs \"objects\""},
    };
    for (const auto& c : cases) {
        tbtest::TempDir content;
        content.write("scenes/A.json", c.doc);
        auto checked = townbus("check-content " + content.path.string());
        EXPECT_EQ(checked.code, 1) << c.doc << "\n" << checked.output;
        EXPECT_NE(checked.output.find(c.problem), std::string::npos) << checked.output;
        // --start-scene makes the game load the very file just checked. The wording must match,
        // but the codes differ: 1 from check-content, 2 from the game.
        auto started = townbus("--headless --quiet --frames 2 --start-scene A --content-dir " + content.path.string() +
                               " --data-dir " + data.path.string());
        EXPECT_EQ(started.code, 2) << c.doc << "\n" << started.output;
        EXPECT_NE(started.output.find(c.problem), std::string::npos) << started.output;
    }
}

TEST_F(Cli, ABrokenPreferenceFileNeverStopsTheGame) {
    // The JSON breaks off after a colon, so the file cannot be parsed at all.
    data.write("prefs.json", "{\"format\": 1, \"values\": {\"CASH_TOTAL\": ");
    // Setting a preference and reading it back three frames later shows that preferences still
    // work after the bad file.
    data.write("s.tbs", "prefs CASH_TOTAL int 5\nframes 3\nexpect pref CASH_TOTAL == 5\n");
    auto r = townbus(common() + " --script " + (data.path / "s.tbs").string());
    EXPECT_EQ(r.code, 0) << r.output;
    // The damaged file must survive under a new name. rfind with position 0 tests only the start
    // of the name, so any ending after "corrupt" is accepted.
    bool keptAside = false;
    for (auto& e : std::filesystem::directory_iterator(data.path))
        keptAside |= e.path().filename().string().rfind("prefs.json.corrupt", 0) == 0;
    EXPECT_TRUE(keptAside);
}

// The log of a run goes to townbus.log in the data folder; the terminal sees it only with
// --verbose, and a second run keeps the first one's log as townbus.log.old.
TEST_F(Cli, TheLogGoesToItsFileAndToTheTerminalOnlyWhenAsked) {
    data.write("s.tbs", "scene Sandbox\nframes 2\n");
    // common() is not used because it passes --quiet; the terminal has to stay free of log lines
    // without that option.
    const std::string base = "--headless --content-dir " + contentDir() + " --data-dir " + data.path.string() +
        " --script " + (data.path / "s.tbs").string();
    const std::string line = "Scene \"Sandbox\" loaded";  // the scene loader's own line
    auto quiet = townbus(base);
    ASSERT_EQ(quiet.code, 0) << quiet.output;
    // The file is read before the second run, which moves this log to townbus.log.old and starts
    // another.
    std::ifstream first(data.path / "townbus.log");
    std::string logged((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(line), std::string::npos) << "the run's log lines are in the file:\n" << logged;
    EXPECT_EQ(quiet.output.find(line), std::string::npos) << "without --verbose the terminal has none of them:\n"
                                                          << quiet.output;

    auto verbose = townbus(base + " --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.output;
    EXPECT_NE(verbose.output.find(line), std::string::npos) << verbose.output;
    EXPECT_TRUE(std::filesystem::exists(data.path / "townbus.log.old"));
}

// No fixture is needed, as these two options are tried without a data folder or content.
TEST(CliBasics, HelpAndVersion) {
    auto h = townbus("--help");
    EXPECT_EQ(h.code, 0);
    for (const char* opt :
         {"--headless", "--script", "--start-scene", "--data-dir", "--content-dir", "--seed", "--verbose"})
        EXPECT_NE(h.output.find(opt), std::string::npos) << opt;
    auto v = townbus("--version");
    EXPECT_EQ(v.code, 0);
    // Only the name is compared, so a new version number does not break the test.
    EXPECT_NE(v.output.find("townbus "), std::string::npos);
}

}  // namespace
