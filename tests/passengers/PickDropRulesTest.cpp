// The pick-and-drop authoring rules, as `townbus check-content` applies them, on a copy of the
// game's own content: it passes as shipped, and each way of breaking the crowd, the doors or a
// level is reported with the file, the JSON pointer of the object at fault and what is wrong.
#include "platform/scene/ContentLoader.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty input, on which parse throws, so a wrong path fails
// the test instead of yielding a blank document.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// The pointer leads into the list itself, so edits through it change the scene. The first match
// wins, and the pointer holds only until the array is resized.
json* named(json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// The object at a path of names from the scene's roots.
json& at(json& scene, const std::vector<std::string>& names) {
    // At least one name is needed: an empty path would leave o null at the return.
    json* list = &scene["objects"];
    json* o = nullptr;
    for (const auto& n : names) {
        o = named(*list, n);
        if (!o) throw std::runtime_error("no object " + n);
        // operator[] adds a null "children" where the key is missing. A null list has nothing to
        // iterate over, so a path that goes below a leaf ends in the throw above.
        list = &(*o)["children"];
    }
    return *o;
}

// Returns the first component of that type by reference, for editing in place. It throws when
// there is none, so a case cannot run on content it failed to change.
json& component(json& o, const std::string& type) {
    for (auto& c : o["components"])
        if (c.value("type", "") == type) return c;
    throw std::runtime_error("no component " + type);
}

// One way of breaking the content. breakIt edits the two parsed documents in memory, and reason
// need only be a part of the reported text.
struct Case {
    const char* name;
    std::function<void(json& scene, json& figure)> breakIt;
    const char* file;
    const char* reason;
};

// Works on a fresh temporary copy each time, so no case sees another's damage. A null case changes
// nothing, yet both files are still parsed and written back, so the passing test takes the same
// route as the broken ones.
std::vector<tb::ContentProblem> checkWith(const Case* c) {
    tbtest::TempDir dir;
    fs::copy(TB_SOURCE_CONTENT, dir.path, fs::copy_options::recursive);
    json scene = readJson(dir.path / "scenes/1.json");
    json figure = readJson(dir.path / "templates/Passenger3.json");
    if (c) c->breakIt(scene, figure);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the library below reads it.
    std::ofstream(dir.path / "scenes/1.json") << scene.dump(1);
    std::ofstream(dir.path / "templates/Passenger3.json") << figure.dump(1);
    tb::ContentLibrary lib(dir.path);
    return lib.check();
}

std::string listed(const std::vector<tb::ContentProblem>& problems) {
    std::string s;
    for (const auto& p : problems) s += "  " + p.text() + "\n";
    return s;
}

TEST(PickDropRules, TheShippedContentPasses) {
    const auto problems = checkWith(nullptr);
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

const std::vector<std::string> kCrowd = {"Pick_DropMode", "Passengers", "Crowd"};
const std::vector<std::string> kBus = {"Buses", "Coach"};

const Case kCases[] = {
    {"a crowd of six",
     [](json& s, json&) {
         auto& kids = at(s, kCrowd)["children"];
         // Keeps indexes 0 to 5. The iterator arithmetic needs at least six members to start from.
         kids.erase(kids.begin() + 6, kids.end());
     },
     "scenes/1.json", "the crowd \"Crowd\" has 6 members; up to 7 board at a stop"},
    {"a figure without its walker",
     [](json&, json& f) {
         auto& comps = f["components"];
         // size() is read again on each pass, so the loop still ends inside the array after an
         // erase has shortened it.
         for (size_t i = 0; i < comps.size(); ++i)
             if (comps[i]["type"] == "PathWalker") comps.erase(i);
     },
     "scenes/1.json", "crowd member \"Member3\" has no PathWalker"},
    {"a figure that cannot cheer",
     [](json&, json& f) {
         auto& states = component(f, "Animator")["states"];
         for (size_t i = 0; i < states.size(); ++i)
             if (states[i]["name"] == "cheer") states.erase(i);
     },
     "scenes/1.json", "crowd member \"Member3\" has no animator state \"cheer\""},
    {"doors without the back-door path",
     [](json& s, json&) { component(at(s, kBus), "busDoors").erase("path_forBackDoorRight"); }, "scenes/1.json",
     "the doors of bus \"Coach\" have no path in busDoors.path_forBackDoorRight"},
    {"a front-door path without waypoints",
     [](json& s, json&) {
         // Removes the whole key rather than leaving an empty list, so the rule has to cope with a
         // path object that has no "children" at all.
         at(s, {"Buses", "Coach", "DoorPaths", "FrontRight"}).erase("children");
     },
     "scenes/1.json", "the path \"FrontRight\" (busDoors.path_forRightside of bus \"Coach\") has no waypoints"},
    {"a boarding place without its zone",
     [](json& s, json&) {
         // The zone objects stay where they are and only lose their tag, so the rule must go by
         // the tag and not by the presence of children.
         for (auto& z : at(s, {"Buses", "Coach", "Doors", "Enter"})["children"]) z["tag"] = "Untagged";
     },
     "scenes/1.json", "bus \"Coach\": the boarding place holds no trigger zone tagged \"enterbus\""},
    {"doors that cannot close",
     [](json& s, json&) {
         auto& states = component(at(s, kBus), "Animator")["states"];
         for (size_t i = 0; i < states.size(); ++i)
             if (states[i]["name"] == "close") states.erase(i);
     },
     "scenes/1.json", "the doors of bus \"Coach\" have no animator state \"close\""},
    {"three drop positions", [](json& s, json&) { component(at(s, kBus), "BusTrigger")["DropPoint"].erase(3); },
     "scenes/1.json", "bus \"Coach\" has 3 drop positions (BusTrigger.DropPoint); 4 get off at the drop point"},
    {"a passenger list that is not empty",
     [](json& s, json&) {
         // A single reference is enough to break the rule.
         component(at(s, kBus), "BusTrigger")["characterlistl"] = json::array({"@Buses/Coach/Arrow"});
     },
     "scenes/1.json",
     "bus \"Coach\": BusTrigger.characterlistl must start empty; the 4 who get off take its first 4 places"},
    {"a level without its crowd's stop",
     [](json& s, json&) {
         component(at(s, {"Pick_DropMode", "PickDropLevels", "Level4"}), "Level").erase("PublicpickStop");
     },
     "scenes/1.json", "pick-and-drop level 4 (\"Level4\") has no stop for the crowd (Level.PublicpickStop)"},
};

class PickDropRuleBroken : public ::testing::TestWithParam<Case> {};

// One edit may upset several rules, so other problems are allowed in the list. Those that carry
// the expected reason must name the right file and a pointer, and at least one must exist.
TEST_P(PickDropRuleBroken, IsReportedWithFilePlaceAndReason) {
    const Case& c = GetParam();
    const auto problems = checkWith(&c);
    bool found = false;
    for (const auto& p : problems) {
        if (p.reason.find(c.reason) == std::string::npos) continue;
        found = true;
        EXPECT_EQ(p.file, c.file);
        EXPECT_FALSE(p.pointer.empty()) << p.text();
    }
    EXPECT_TRUE(found) << "expected \"" << c.reason << "\" among:\n" << listed(problems);
}

// Test names may not hold spaces or punctuation, so "a crowd of six" becomes a_crowd_of_six. Two
// case names that differ only in such characters would collide. The cast is there because isalnum
// is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, PickDropRuleBroken, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
