// The menu scene's authoring rules: each way of breaking the real menu is named with its file,
// JSON pointer and reason, by check-content and by the game when it builds the scene.
#include "support/TempDir.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/core/Engine.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using nlohmann::json;

// Parses the file anew on each call, so a test can damage its copy without touching the next
// one's.
json readMenu() {
    std::ifstream in(std::filesystem::path(TB_SOURCE_CONTENT) / "scenes" / "MainMenu.json");
    return json::parse(in);
}

// The object of the scene document at a path of names, and its JSON pointer.
json& at(json& doc, const std::string& path, std::string* pointer = nullptr) {
    json* list = &doc["objects"];
    json* found = nullptr;
    std::string ptr = "/objects";
    size_t start = 0;
    // The bound is inclusive so that the last name gets its turn. For "A/B" the first pass takes
    // "A" and moves start to 2, the second takes "B" and moves it to 4, past the size of 3, which
    // ends the loop.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        // Cleared for each level; otherwise a name missing deeper down would hand back its parent
        // instead of throwing.
        found = nullptr;
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i]["name"] == name) {
                found = &(*list)[i];
                ptr += "/" + std::to_string(i);
                break;
            }
        if (!found) throw std::runtime_error("no " + path);
        start = end + 1;
        // Descends only when another name follows. Indexing a non-const json object adds a missing
        // key, so doing this for the last name could leave an empty "children" in the document
        // under test.
        if (start <= path.size()) {
            list = &(*found)["children"];
            ptr += "/children";
        }
    }
    if (pointer) *pointer = ptr;
    // A reference into doc: edits made through it change the document, and it holds only until an
    // array above it is resized.
    return *found;
}

// Returns the first component of the type, by reference, so the cases can edit its fields in
// place. A missing type throws, which stops a case from testing a break it never made.
json& component(json& o, const std::string& type) {
    for (auto& c : o["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type);
}

// Takes out the first match only and returns at once, because erasing shifts the later indices.
// Unlike component(), it does nothing when the type is absent.
void removeComponent(json& o, const std::string& type) {
    auto& comps = o["components"];
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]["type"] == type) {
            comps.erase(i);
            return;
        }
}

const std::string kGrid = "Canvas/ModeScreen/LevelArea/Levels/Grid";

// Gives each test a content folder holding the real templates, sounds and sprites but no scene.
// The test writes its own MainMenu.json there, so what is reported about that file comes from the
// menu it was given.
struct MenuRules : ::testing::Test {
    tbtest::TempDir dir;
    void SetUp() override {
        // The game's sounds, whatever an earlier case left loaded.
        tb::AudioClips::loadDirectory(std::string(TB_SOURCE_CONTENT) + "/sounds");
        // Everything the menu refers to beside its own scene.
        for (const char* sub : {"templates", "sounds", "sprites"}) {
            std::filesystem::create_directories(dir.path / sub);
            // The copy is flat: the iterator does not descend and copy_file takes plain files, so
            // a subfolder here would make the set-up throw.
            for (const auto& t : std::filesystem::directory_iterator(std::filesystem::path(TB_SOURCE_CONTENT) / sub))
                std::filesystem::copy_file(t.path(), dir.path / sub / t.path().filename());
        }
    }
    // Writes the menu, then builds a new library over the folder so that the file is read as it
    // now stands. Problems in other files are dropped.
    std::vector<tb::ContentProblem> check(const json& menu) {
        dir.write("scenes/MainMenu.json", menu.dump(1));
        tb::ContentLibrary lib(dir.path);
        std::vector<tb::ContentProblem> mine;
        for (auto& p : lib.check())
            if (p.file == "scenes/MainMenu.json") mine.push_back(p);
        return mine;
    }
};

// The baseline for the broken cases below: as the untouched menu reports nothing, a problem found
// there comes from the break. Each problem becomes a failure of its own, so one run lists them
// all.
TEST_F(MenuRules, TheGamesOwnMenuKeepsEveryRule) {
    for (const auto& p : check(readMenu())) ADD_FAILURE() << p.text();
}

TEST_F(MenuRules, AMenuWithoutItsControllerFailsTheCheckButAStandInStillLoads) {
    const json standIn = json::parse(R"({"objects": [{"name": "MenuMarker"}]})");
    const auto problems = check(standIn);
    // Fatal on purpose, since the next line reads the first entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].reason, "the menu needs a MainMenuController");
    auto lib = std::make_shared<tb::ContentLibrary>(dir.path);
    tb::Engine engine;
    engine.setSceneSource(lib);
    EXPECT_NO_THROW(engine.loadFirstScene("MainMenu"));
}

// Each case damages a fresh copy of the real menu in one way and returns the JSON pointer it
// expects. The component numbers inside those pointers are written out by hand, so reordering the
// components of these objects in the real menu means updating them here.
TEST_F(MenuRules, EachBrokenRuleIsNamedWithItsPlaceAndReason) {
    struct Case {
        const char* name;
        std::function<std::string(json&)> breakIt;  // returns the pointer the problem names
        const char* reason;
    };
    const Case cases[] = {
        {"nine level buttons",
         [](json& d) {
             std::string p;
             // Ten buttons have indices 0 to 9, so this drops the last one.
             component(at(d, "MenuController", &p), "MainMenuController")["AllLevels"].erase(9);
             return p + "/components/0/AllLevels";
         },
         "MainMenuController.AllLevels holds 9 level buttons; the menu has 10"},
        {"a stranger among the level buttons",
         [](json& d) {
             std::string p;
             // The inner braces make an object, {"name": "Stray"}. The ten level buttons fill
             // indices 0 to 9, so it lands at 10, the index in the expected pointer.
             at(d, kGrid, &p)["children"].push_back({{"name", "Stray"}});
             return p + "/children/10";
         },
         "\"Canvas/ModeScreen/LevelArea/Levels/Grid/Stray\" sits among the level buttons but is not one of "
         "MainMenuController.AllLevels"},
        {"a level button without its animator",
         [](json& d) {
             std::string p;
             // With the component gone there is nothing inside the button to point at, so the
             // pointer names the button itself.
             removeComponent(at(d, kGrid + "/Level3", &p), "Animator");
             return p;
         },
         "level button \"Canvas/ModeScreen/LevelArea/Levels/Grid/Level3\" needs exactly one Animator"},
        {"a level button without its time label",
         [](json& d) {
             std::string p;
             // The frame where the time label belongs.
             auto& kids = at(d, kGrid + "/Level2", &p)["children"];
             // The rule goes by position: the label still exists, but now at index 1, where it
             // does not count.
             std::swap(kids[1], kids[2]);
             return p;
         },
         "level button \"Canvas/ModeScreen/LevelArea/Levels/Grid/Level2\" has no time label (a Text in its child 2)"},
        {"a mode button with another mode's number",
         [](json& d) {
             std::string p;
             auto& b = at(d, "Canvas/ModeScreen/ModeList/Random", &p);
             component(b, "Mode_Level")["currentMode"] = 5;
             return p + "/components/4/currentMode";
         },
         "mode button \"Canvas/ModeScreen/ModeList/Random\" carries mode 5; as button 4 it carries mode 3"},
        {"six mode buttons",
         [](json& d) {
             std::string p;
             component(at(d, "MenuController", &p), "MainMenuController")["modeBtns"].erase(6);
             return p + "/components/0/modeBtns";
         },
         "MainMenuController.modeBtns holds 6 mode buttons; the menu has 7"},
        {"no level-time display",
         [](json& d) {
             std::string p;
             removeComponent(at(d, "LevelTimes"), "TimeDisplay");
             // Called only for the pointer. A missing display has no place of its own, so the
             // problem is reported at the controller's object.
             at(d, "MenuController", &p);
             return p;
         },
         "the menu has no level-time display (TimeDisplay); the parking and pick-and-drop lists need it"},
        {"a garage price list one short",
         [](json& d) {
             std::string p;
             component(at(d, "Canvas/Garage", &p), "BusSelection")["Gunprice"].erase(5);
             return p + "/components/1/Gunprice";
         },
         "BusSelection.Gunprice holds 5 entries; the garage has 6 buses"},
        {"a garage model missing",
         [](json& d) {
             std::string p;
             // Drops the first entry where the price case drops the last; the rule counts entries,
             // so either end gives 5.
             component(at(d, "Canvas/Garage", &p), "BusSelection")["_guns"].erase(0);
             return p + "/components/1/_guns";
         },
         "BusSelection._guns holds 5 entries; the garage has 6 buses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json menu = readMenu();
        const std::string pointer = c.breakIt(menu);
        const auto problems = check(menu);
        bool found = false;
        // One break may raise further problems, so only the expected reason has to be among them.
        // Where it appears, its pointer must match too.
        for (const auto& p : problems)
            if (p.reason == c.reason) {
                found = true;
                EXPECT_EQ(p.pointer, pointer);
            }
        EXPECT_TRUE(found) << "expected: " << c.reason << "\ngot " << problems.size() << " problems"
                           << (problems.empty() ? "" : ", the first: " + problems.front().text());
    }
}

TEST_F(MenuRules, TheGameRefusesToOpenABrokenMenuAndSaysWhy) {
    json menu = readMenu();
    component(at(menu, "Canvas/Garage"), "BusSelection")["Gunprice"].erase(5);
    dir.write("scenes/MainMenu.json", menu.dump(1));
    auto lib = std::make_shared<tb::ContentLibrary>(dir.path);
    tb::Engine engine;
    engine.setSceneSource(lib);
    // FAIL covers the case where nothing is thrown. An exception of another type is not caught
    // here and fails the test by itself.
    try {
        engine.loadFirstScene("MainMenu");
        FAIL() << "the broken menu opened";
    } catch (const tb::ContentError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("scenes/MainMenu.json: /objects/"), std::string::npos) << what;
        EXPECT_NE(what.find("BusSelection.Gunprice holds 5 entries"), std::string::npos) << what;
    }
    // The rules must therefore be applied before the scene's components come to life, leaving no
    // half-built menu behind.
    EXPECT_TRUE(engine.findObjectsOfType<tb::Component>().empty()) << "nothing of the broken scene woke";
}

}  // namespace
