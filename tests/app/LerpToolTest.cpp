// The lerp point authoring tool on scene files: what it writes, that everything else in the file
// keeps its bytes, and that it refuses what it cannot do without touching the file.
#include "support/Command.hpp"
#include "support/TempDir.hpp"

#include "app/LerpTool.hpp"
#include "platform/core/Log.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The irregular spelling is deliberate test data: 0.50 and the extra spaces after "After" would be
// lost if the file were parsed and written out afresh. Door has neither m_numberOfPoints nor
// m_LerpPoints, while Gate already asks for 3 points. The tests reach Door as objects[1] and Gate
// as objects[2].
const char* kScene = R"({
 "comment": "Written by hand: the tool keeps what it does not change as it is.",
 "objects": [
  {"name": "World", "position": [0.50, 0, 0]},
  {
   "name": "Door",
   "position": [10, 0, 0],
   "components": [{"type": "LerpPathScript", "m_pointTemplate": "template:LerpPoint", "LerpHolder": "@Door/Holder", "m_lerpTime": 3}],
   "children": [{"name": "Holder"}]
  },
  {
   "name": "Gate",
   "position": [0, 0, 20],
   "components": [{"type": "LerpPathScript", "m_pointTemplate": "template:LerpPoint", "LerpHolder": "@Gate/Holder", "m_numberOfPoints": 3}, {"type": "ExecuteLerp"}],
   "children": [{"name": "Holder", "position": [0, 0, 0]}, {"name": "Lamp", "position": [1, 2, 3]}]
  },
  {"name": "After",   "position": [1, 2, 3]}
 ]
}
)";

// Gives each test a fresh scene file and a small content folder holding the LerpPoint template
// that the scene refers to. The scene lies outside that folder and is passed by its path, not by a
// scene name.
struct LerpTool : ::testing::Test {
    tbtest::TempDir dir;
    std::string file;
    void SetUp() override {
        dir.write(
            "content/templates/LerpPoint.json",
            R"({"name": "LerpPoint", "components": [{"type": "LerpPointData"}, {"type": "MeshRenderer", "shape": "sphere"}]})");
        dir.write("content/scenes/Placeholder.json", R"({"objects": []})");
        file = (dir.path / "scene.json").string();
        dir.write("scene.json", kScene);
        tb::Log::setEcho(false);
    }
    // Read in binary, so that comparisons with kScene see the bytes as they are on disk.
    std::string text() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs one operation in this process, loading and saving the file anew, so consecutive calls
    // work on what the previous one wrote. An empty arg stands for no argument. The tests expect 0
    // for done, 1 for a refused request and 2 for a scene file that does not load.
    int lerp(const std::string& object, const std::string& op, const std::string& arg = "") {
        return tb::runLerpTool({file, object, op, arg}, (dir.path / "content").string());
    }
    nlohmann::json doc() const { return nlohmann::json::parse(text()); }
};

TEST_F(LerpTool, SpawningThreePointsAndRemovingThemGivesBackTheFileByteForByte) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lerp("Door", "SpawnSingularPoint"), 0);
    const auto d = doc();
    const auto& door = d["objects"][1];
    const auto& points = door["children"][0]["children"];
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2]["name"], "Door_LerpPoint_3");
    EXPECT_EQ(points[2]["template"], "LerpPoint");
    // The position is relative to the holder: Door stands at x = 10, yet the point's x is 0.
    EXPECT_EQ(points[2]["position"], nlohmann::json::parse("[0, 0, 6]"));
    // Names count from 1 while the list counts from 0, so entry 0 refers to point 1.
    EXPECT_EQ(door["components"][0]["m_LerpPoints"][0], "@Door/Holder/Door_LerpPoint_1");
    EXPECT_EQ(door["components"][0]["m_numberOfPoints"], 3);
    // Everything outside the owner is as it was, to the byte.
    EXPECT_NE(text().find(R"({"name": "World", "position": [0.50, 0, 0]})"), std::string::npos);
    EXPECT_NE(text().find(R"({"name": "After",   "position": [1, 2, 3]})"), std::string::npos);
    // Door started without a point list or a count, so removing the last point has to take both
    // fields out again, not leave an empty list and a 0, for the bytes to match.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(lerp("Door", "RemoveSingularPoint"), 0);
    EXPECT_EQ(text(), kScene);
}

TEST_F(LerpTool, SpawnPointsThenDeleteAllGivesBackTheFileAndAPointsFileLoadsAgain) {
    // Without an argument the number comes from the component's own m_numberOfPoints, which is 3
    // for Gate.
    ASSERT_EQ(lerp("Gate", "SpawnPoints"), 0);
    auto d = doc();
    ASSERT_EQ(d["objects"][2]["children"][0]["children"].size(), 3u);
    EXPECT_EQ(d["objects"][2]["children"][1]["name"], "Lamp");
    // The written file is a scene the loader takes: the next operation loads it strictly.
    ASSERT_EQ(lerp("Gate", "Refresh"), 0);
    ASSERT_EQ(lerp("Gate", "DeleteAll"), 0);
    EXPECT_EQ(text(), kScene);
    // DeleteAll has restored the original text, so this starts from no points. The argument
    // replaces the stored 3, and the file then says 2.
    ASSERT_EQ(lerp("Gate", "SpawnPoints", "2"), 0);
    EXPECT_EQ(doc()["objects"][2]["components"][0]["m_numberOfPoints"], 2);
}

TEST_F(LerpTool, TimesAndTheHolderAreWrittenAndUndone) {
    ASSERT_EQ(lerp("Door", "AddNew"), 0);
    ASSERT_EQ(lerp("Door", "AddNew"), 0);
    EXPECT_EQ(doc()["objects"][1]["components"][0]["m_dynamicPointTimes"],
              nlohmann::json::parse(R"([{"m_time": 0}, {"m_time": 0}])"));
    // Indexes count from 0 and the list shrinks with each removal, so the later entry goes first.
    // After the second removal the whole m_dynamicPointTimes field must be gone.
    ASSERT_EQ(lerp("Door", "Remove", "1"), 0);
    ASSERT_EQ(lerp("Door", "Remove", "0"), 0);
    EXPECT_EQ(text(), kScene);

    ASSERT_EQ(lerp("Door", "SpawnSingularPoint"), 0);
    // The holder becomes the fifth top-level object. It had no position under Door, so it is given
    // Door's [10, 0, 0] to stay where it was, and the references to it and its point change from
    // @Door/Holder to @Holder.
    ASSERT_EQ(lerp("Door", "RemoveHolderFromParent"), 0);
    auto d = doc();
    ASSERT_EQ(d["objects"].size(), 5u);
    EXPECT_EQ(d["objects"][4]["name"], "Holder");
    EXPECT_EQ(d["objects"][4]["position"], nlohmann::json::parse("[10, 0, 0]"));
    EXPECT_EQ(d["objects"][1]["components"][0]["LerpHolder"], "@Holder");
    EXPECT_EQ(d["objects"][1]["components"][0]["m_LerpPoints"][0], "@Holder/Door_LerpPoint_1");
    // A new top-level object leaves its neighbours' text alone.
    EXPECT_NE(text().find(R"({"name": "After",   "position": [1, 2, 3]})"), std::string::npos);
    // Attaching must undo all of that, including the position written on detaching, before
    // removing the point can bring back the original text.
    ASSERT_EQ(lerp("Door", "AttachHolderToParentPingPong"), 0);
    ASSERT_EQ(lerp("Door", "RemoveSingularPoint"), 0);
    EXPECT_EQ(text(), kScene);
}

// The same round trip on the real scene 2. Its text replaces the fixture's scene in the temporary
// folder, so the source file is only read, while templates come from the source content.
TEST_F(LerpTool, EditsOfTheGeneratedTownUndoToTheByte) {
    const std::string town = std::string(TB_SOURCE_CONTENT) + "/scenes/2.json";
    {
        std::ifstream in(town, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        dir.write("scene.json", ss.str());
    }
    const std::string before = text();
    auto run = [&](const char* op) { return tb::runLerpTool({file, "Crane/Trolley", op, ""}, TB_SOURCE_CONTENT); };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run("SpawnSingularPoint"), 0);
    const std::string spawned = text();
    EXPECT_NE(spawned, before);
    // The trolley already has one point, so three more end at number 4.
    EXPECT_NE(spawned.find("\"Trolley_LerpPoint_4\""), std::string::npos);
    // Only the crane's part of the file changed: everything before it is as it was.
    const size_t crane = before.find("\"name\": \"Crane\"");
    // Compares only the text before the crane's name. What follows is covered by the full
    // comparison after the points are removed.
    ASSERT_NE(crane, std::string::npos);
    EXPECT_EQ(spawned.substr(0, crane), before.substr(0, crane));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run("RemoveSingularPoint"), 0);
    EXPECT_EQ(text(), before);
}

// The cases cover an unknown object, an object without a LerpPathScript, operations the tool does
// not take, bad or surplus arguments, and an index into an empty list: Door has no time entries,
// so even "0" is out of range. The file is compared after each one, so a case that wrote to it
// fails under its own trace.
TEST_F(LerpTool, RefusesWhatItCannotDoAndLeavesTheFileAlone) {
    struct Case {
        const char* object;
        const char* op;
        const char* arg;
        int code;
    };
    const Case cases[] = {
        {"Nobody", "SpawnPoints", "", 1},  {"World", "SpawnPoints", "", 1},
        {"Door", "Explode", "", 1},        {"Door", "StartLerp", "", 1},
        {"Door", "Remove", "0", 1},        {"Door", "Remove", "x", 1},
        {"Door", "SpawnPoints", "-2", 1},  {"Door", "AttachPointsToParent", "Nowhere", 1},
        {"Door", "DeleteAll", "extra", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.op + " " + c.arg);
        EXPECT_EQ(lerp(c.object, c.op, c.arg), c.code);
        EXPECT_EQ(text(), kScene);
    }
    // The trailing comma makes this invalid JSON. That is code 2, the file's fault rather than the
    // request's, and the broken text must stay as it was.
    dir.write("scene.json", "{\"objects\": [{\"name\": \"Door\",}]}");
    EXPECT_EQ(lerp("Door", "SpawnPoints"), 2);
    EXPECT_EQ(text(), "{\"objects\": [{\"name\": \"Door\",}]}");
    // Valid JSON with a misspelt field, m_lerpTim, is refused as well: loading is strict, so an
    // unknown field is not silently dropped.
    dir.write("scene.json",
              R"({"objects": [{"name": "Door", "components": [{"type": "LerpPathScript", "m_lerpTim": 1}]}]})");
    EXPECT_EQ(lerp("Door", "SpawnPoints"), 2);
    // A scene that cannot be found counts as a bad request, 1, unlike one that is found but does
    // not load, 2.
    EXPECT_EQ(tb::runLerpTool({"NoSuchScene", "Door", "SpawnPoints", ""}, (dir.path / "content").string()), 1);
}

// `townbus lerp` as an author runs it, on a copy of the game's content.
struct LerpCommand : ::testing::Test {
    tbtest::TempDir dir;
    std::filesystem::path content;
    void SetUp() override {
        content = dir.path / "content";
        // A full copy, since these tests edit scene 2 in place and add a scene of their own.
        std::filesystem::copy(TB_SOURCE_CONTENT, content, std::filesystem::copy_options::recursive);
    }
    // Returns a scene's bytes by its name, without folder or extension. A file that cannot be
    // opened gives an empty string.
    std::string read(const std::string& scene) const {
        std::ifstream in(content / "scenes" / (scene + ".json"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // args is a piece of a command line, so an argument containing spaces carries its own quotes,
    // as in "\" 1\"".
    tbtest::CommandResult lerp(const std::string& args) {
        return tbtest::townbus("lerp " + args + " --content-dir " + content.string());
    }
};

// The subcommand once knew none of the game's types and refused every scene.
TEST_F(LerpCommand, AuthorsTheTownsCraneAndAMinimalScene) {
    const std::string before = read("2");
    auto r = lerp("2 Crane/Trolley SpawnSingularPoint");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("lerp: SpawnSingularPoint on Crane/Trolley: 2 points"), std::string::npos) << r.output;
    EXPECT_NE(read("2").find("\"Trolley_LerpPoint_2\""), std::string::npos);
    r = lerp("2 Crane/Trolley RemoveSingularPoint");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(read("2"), before);

    // Leaves out m_lerpTime, the count and the point list, to show that the component works with
    // only a template and a holder. The temporary stream closes before the command runs.
    std::ofstream(content / "scenes/Tiny.json")
        << R"({"objects": [{"name": "Lift", "components": [{"type": "LerpPathScript", "m_pointTemplate": )"
           R"("template:LerpPoint", "LerpHolder": "@Lift/Path"}], "children": [{"name": "Path"}]}]})";
    r = lerp("Tiny Lift SpawnSingularPoint");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(read("Tiny").find("\"Lift_LerpPoint_1\""), std::string::npos);
}

TEST_F(LerpCommand, NumbersAreDigitsOnlyAndALongNameIsNoScene) {
    const std::string before = read("2");
    // Spellings that a lenient number parser could accept: a leading or trailing space, a plus
    // sign, an exponent and a hexadecimal prefix. Both operations that take a number must refuse
    // them, each with its own message.
    for (const char* arg : {"\" 1\"", "+5", "1e1", "0x3", "\"2 \""}) {
        auto r = lerp(std::string("2 Crane/Trolley SpawnPoints ") + arg);
        EXPECT_EQ(r.code, 1) << arg << "\n" << r.output;
        EXPECT_NE(r.output.find("SpawnPoints takes the number of points, 0 to 1000"), std::string::npos) << r.output;
        r = lerp(std::string("2 Turntable Remove ") + arg);
        EXPECT_EQ(r.code, 1) << arg << "\n" << r.output;
        EXPECT_NE(r.output.find("Remove needs the index of the time entry to remove"), std::string::npos) << r.output;
    }
    EXPECT_EQ(read("2"), before);
    // 300 characters exceed the usual limit of 255 for a file name, so the system reports an error
    // instead of a plain "not found". The command must still answer that there is no such scene
    // and give the reason, without the raw text of a std::filesystem exception.
    auto r = lerp(std::string(300, 'x') + " Crane/Trolley Refresh");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("there is no scene"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("File name too long"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("filesystem error"), std::string::npos) << r.output;
}

}  // namespace
