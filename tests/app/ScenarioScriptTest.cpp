// The scenario language is read strictly: every reference and number is checked when the script
// loads, so a script fails at the line with the mistake, before anything runs.
#include "app/scenario/ScenarioRunner.hpp"
#include "platform/core/Engine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hands short scripts to the runner's loadText as text and judges them by its return value and
// error() alone; no frame of the engine is stepped. A table of mistakes covers refusals on a
// single line, one script covers values that must still pass, and the last covers a block left
// open. Each load gets its own engine and runner, so no error or state carries over from an
// earlier script.
struct Refused {
    // Goes into the script as it stands and is expected back word for word in the error.
    const char* line;
    // A fragment looked for anywhere in the error, so a row may leave out the "got ..." tail.
    const char* reason;
};

// The numbers fail in different ways: -2147483649 is one below the smallest 32-bit int, 1.5 is in
// range but not whole, 1e39 fits a double but not a float, and 1e400 is too big even for a double.
TEST(ScenarioScript, RefusesBadNumbersAndReferencesAtTheirLine) {
    const Refused cases[] = {
        // Numbers beyond what the command can hold, or below what it means.
        {"prefs K int 3000000000", "expected a whole number from -2147483648 to 2147483647, got \"3000000000\""},
        {"prefs K int -2147483649", "expected a whole number from -2147483648 to 2147483647"},
        {"prefs K int 1.5", "expected a whole number"},
        {"prefs K float 1e39", "expected a number from -3.40282e+38 to 3.40282e+38, got \"1e39\""},
        {"frames -5", "expected a whole number from 0 to 10000000, got \"-5\""},
        {"frames 99999999999999999999", "expected a whole number from 0 to 10000000"},
        {"frames 1e30", "expected a whole number from 0 to 10000000, got \"1e30\""},
        {"run -1", "expected a number from 0 to 100000, got \"-1\""},
        {"run 1e400", "expected a number from 0 to 100000"},
        {"until scene 1 within -2", "expected a number from 0 to 100000, got \"-2\""},
        {"timescale 1e39", "expected a number from 0 to 100"},
        {"drive 2 0", "expected a number from -1 to 1, got \"2\""},
        {"set Camera.fieldOfView 3000000000", "\"3000000000\" is beyond a 32-bit whole number"},
        {"set Camera.fieldOfView 1e400", "\"1e400\" is not a number a float can hold"},
        {"expect count event \"E\" == -1", "expected a whole number from 0 to 2147483647"},
        {"place Main 0 0 1e7 0", "expected a number from -1000000 to 1000000"},
        // Indexes: whole numbers from 0, checked before they are used.
        {"expect field GamePlayManager.AllVehicles[oops] == 6", "bad index in GamePlayManager.AllVehicles[oops]"},
        {"expect active GamePlayManager.AllVehicles[1e30]", "bad index in GamePlayManager.AllVehicles[1e30]"},
        {"expect active GamePlayManager.AllVehicles[-1]", "bad index"},
        {"expect field Camera#1e30.fieldOfView == 60", "bad index in Camera#1e30"},
        {"expect enabled Camera#-1", "unknown component type"},
        {"expect enabled Camera#99999999999", "bad index in Camera#99999999999"},
        {"tap GamePanelS.IMG_Star[2", "bad index in GamePanelS.IMG_Star[2"},
        // References that name nothing the game has.
        {"expect field Nope.x == 1", "unknown component type \"Nope\""},
        {"expect enabled Canvas#Nope", "unknown component type \"Nope\""},
        {"expect playing Camera", "playing takes an AudioSource"},
        {"expect field Main#Transform.position == 1", "an axis .x, .y or .z"},
        {"expect field Main#Transform.size.x == 1", "expected position, rotation, localPosition or localRotation"},
        {"set Main#Transform.position.x 1", "a transform is moved with place, not set"},
        {"preset Camera.fieldOfVeiw 60", "Camera has no field fieldOfVeiw"},
        {"preset Camera#0.fieldOfView 60", "preset takes TYPE.field"},
        // Words the language does not have.
        {"expect count frames \"x\" == 1", "count event \"NAME\" OP N or count log \"TEXT\" OP N"},
        {"expect not", "a condition is missing"},
        {"place Main 0 0 0", "\"place\" takes 5 arguments"},
        {"end", "an \"end\" without its \"if\""},
        {"if a = b", "expected if WORD == WORD"},
    };
    for (const auto& c : cases) {
        tb::Engine engine;
        tb::ScenarioRunner runner(engine);
        const std::string text = std::string("frames 1\n") + c.line + "\nframes 1\n";
        EXPECT_FALSE(runner.loadText(text, "s.tbs")) << c.line;
        const std::string want = std::string("s.tbs:2: ") + c.line + ": ";
        // rfind from position 0 can match only at the very start, so the error must begin with
        // file, line and text, as in "s.tbs:2: frames -5: ".
        EXPECT_EQ(runner.error().rfind(want, 0), 0u) << runner.error();
        EXPECT_NE(runner.error().find(c.reason), std::string::npos) << runner.error();
    }
}

TEST(ScenarioScript, AcceptsTheNumbersAtTheEdgesOfTheirRanges) {
    tb::Engine engine;
    tb::ScenarioRunner runner(engine);
    // Loading runs nothing, so ten million frames cost no time here. A field of view of
    // -2147483648 passes because it fits the number's range, whatever it means as an angle.
    EXPECT_TRUE(
        runner.loadText("prefs K int 2147483647\nprefs K int -2147483648\nprefs K float -3.4e38\nframes 0\n"
                        "frames 10000000\nrun 100000\ntimescale 0\ndrive -1 1 1\n"
                        "expect field GamePlayManager.AllVehicles[1000000]#Transform.rotation.y < 360\n"
                        "expect count log \"x\" == 2147483647\nset Camera.fieldOfView -2147483648\n",
                        "s.tbs"))
        << runner.error();
}

TEST(ScenarioScript, AnIfWithoutEndIsRefusedAtTheIf) {
    tb::Engine engine;
    tb::ScenarioRunner runner(engine);
    EXPECT_FALSE(runner.loadText("frames 1\nif a == a\nframes 1\n", "s.tbs"));
    EXPECT_EQ(runner.error().rfind("s.tbs:2: if: this \"if\" has no \"end\"", 0), 0u) << runner.error();
}

}  // namespace
