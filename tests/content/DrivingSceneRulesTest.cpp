// The authoring rules of the driving scene, as `townbus check-content` applies them: a small but
// complete driving scene passes, and each way of breaking one rule is reported with the file, the
// JSON pointer of the object at fault and a reason that says what is wrong.
#include "platform/scene/ContentLoader.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using json = nlohmann::json;

namespace {

// A reference is "@" followed by object names from the scene root down, so this prefix has to
// match the ParkingMode and Levels names that drivingScene() gives its objects.
const std::string kLevels = "@ParkingMode/Levels";

// The order of the components matters: cases below erase the CarController as index 2 and the
// BusTrigger as index 3. The arrow is the only child, so erasing "children" removes just the
// arrow. The 12 m collider is centred lengthwise on the bus, which puts the nose 6 m ahead of its
// position.
json bus(int i) {
    return {{"name", "Bus" + std::to_string(i)},
            {"active", false},
            {"position", {0, 1.1, 0}},
            {"components",
             {{{"type", "Rigidbody"}, {"mass", 12000}},
              {{"type", "BoxCollider"}, {"center", {0, 0.8, 0}}, {"size", {2.55, 2.9, 12}}},
              {{"type", "CarController"}},
              {{"type", "BusTrigger"}, {"Parkwait", 3}}}},
            {"children", {{{"name", "Arrow"}, {"components", {{{"type", "BusArrow"}}}}}}}};
}

// A target zone with its gate post, tall enough to be seen from 60 m.
json zone(const std::string& name, const std::string& tag, double z) {
    // The box is centred 2 m up and is 4 m high, so it covers heights 0 to 4. The post's position
    // is relative to the zone: its centre lies at 2 + 3 = 5 m and its 10 m height spans 0 to 10,
    // above the 9 m that the visibility rule asks for.
    return {{"name", name},
            {"tag", tag},
            {"position", {0, 2, z}},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 4, 3}}}}},
            {"children",
             {{{"name", "Post"},
               {"position", {5, 3, 0}},
               {"scale", {0.4, 10, 0.4}},
               {"components", {{{"type", "MeshRenderer"}, {"shape", "box"}, {"color", "#FF8A1F"}}}}}}}};
}

// Straight up a street: the spawn at z = 0 facing +Z, checkpoints at 30 and 60, the bay at 90.
// The near one is shown first, so it is listed last.
json level(int i) {
    // References spell out the whole path because all ten levels use the same child names.
    const std::string at = kLevels + "/Level" + std::to_string(i);
    // Cases reach into this by index: component 0 is the Level and 1 the LevelRoute; children 0 to
    // 3 are Spawn, Near, Far and Bay. Anything new belongs at the end, or an expected pointer such
    // as "/children/3" would name another object.
    return {{"name", "Level" + std::to_string(i)},
            {"active", false},
            {"components",
             {{{"type", "Level"},
               {"Checkpoints", {at + "/Far", at + "/Near"}},
               {"Parkingpoint", at + "/Bay"},
               {"PlayerPosition", at + "/Spawn#Transform"}},
              {{"type", "LevelRoute"}, {"points", {{0, 0, 0}, {0, 0, 90}}}}}},
            {"children",
             {{{"name", "Spawn"}, {"position", {0, 1, 0}}},
              zone("Near", "checkpoint", 30),
              zone("Far", "checkpoint", 60),
              zone("Bay", "parkpoint", 90)}}};
}

// The order of the push_back calls fixes each object's index: 0 is the manager, 1 to 6 the buses,
// 7 the parking root, 8 and 9 the other two mode roots, 10 the start lights. The helpers below and
// the expected pointers rely on it; a case that adds a wall appends it as 11.
json drivingScene() {
    json buses = json::array(), levels = json::array(), objects = json::array();
    for (int i = 0; i < 6; ++i) buses.push_back("@Bus" + std::to_string(i));
    for (int i = 0; i < 10; ++i) levels.push_back(level(i));
    // Each fuel array is a vector of ten equal numbers turned into a JSON array, one rate per
    // level, so erasing index 9 leaves nine.
    objects.push_back({{"name", "Manager"},
                       {"components",
                        {{{"type", "GamePlayManager"},
                          {"AllVehicles", buses},
                          {"ParkingMode", "@ParkingMode"},
                          {"FreeMode", "@FreeMode"},
                          {"Pick_DropMode", "@Pick_DropMode"},
                          {"fuelConsumptionRateParking", json(std::vector<double>(10, 1.5))},
                          {"fuelConsumptionRatePickDrop", json(std::vector<double>(10, 0.5))}}}}});
    for (int i = 0; i < 6; ++i) objects.push_back(bus(i));
    // Both this root and each level under it are inactive, which are two separate rules; one case
    // below switches on the root and another a single level.
    objects.push_back(
        {{"name", "ParkingMode"},
         {"active", false},
         {"children", {{{"name", "Levels"}, {"components", {{{"type", "LevelManager"}}}}, {"children", levels}}}}});
    objects.push_back({{"name", "FreeMode"}, {"active", false}});
    objects.push_back({{"name", "Pick_DropMode"}, {"active", false}});
    // The lamps are counted as different objects, so the three references have to name three
    // different children: with L0 in place of L2 the check finds 2.
    objects.push_back({{"name", "Lights"},
                       {"active", false},
                       {"components", {{{"type", "Signals"}, {"lights", {"@Lights/L0", "@Lights/L1", "@Lights/L2"}}}}},
                       {"children", {{{"name", "L0"}}, {{"name", "L1"}}, {{"name", "L2"}}}}});
    return {{"objects", objects}};
}

// Where things are in the fixture.
const char* const kManager = "/objects/0";
// The helpers return references into the caller's scene, so a case edits it in place. On a
// non-const json, operator[] adds a missing key as null instead of failing, so a misspelt key
// changes the scene without any error.
json& managerOf(json& s) { return s["objects"][0]["components"][0]; }
// The manager takes index 0, so garage bus 2 is found at /objects/3.
json& busAt(json& s, int i) { return s["objects"][1 + i]; }
json& levelAt(json& s, int i) { return s["objects"][7]["children"][0]["children"][i]; }
// The text form of the path that levelAt() walks: levelPointer(4) gives
// "/objects/7/children/0/children/4". If the object order changes, both have to change together.
std::string levelPointer(int i) { return "/objects/7/children/0/children/" + std::to_string(i); }
json& lightsOf(json& s) { return s["objects"][10]; }

// The town: one street from the spawn to past the bay, 14 m wide.
json fixtureTown() {
    // The road numbers are min x, min z, max x, max z. From -7 to 7 makes the 14 m width, and z
    // from -20 to 120 leaves 20 m behind the spawn and 30 m past the bay at 90.
    return json::parse(R"({"objects": [{"name": "Ground"}, {"name": "Streets", "components": [
            {"type": "StreetMap", "roads": [-7, -20, 7, 120], "entrances": [], "yards": []}]}]})");
}

// Each call writes its scenes into a TempDir of its own, so one case cannot see another's files.
// With withTown false the town argument is ignored and no scene 2 is written.
std::vector<tb::ContentProblem> check(const json& scene, bool withTown = true, const json& town = fixtureTown()) {
    tbtest::TempDir dir;
    // The file name is part of what is tested: problems quote it, and the driving scene looks for
    // its town as scene "2".
    dir.write("scenes/1.json", scene.dump(1));
    if (withTown) dir.write("scenes/2.json", town.dump(1));
    tb::ContentLibrary lib(dir.path);
    return lib.check();
}

std::string listed(const std::vector<tb::ContentProblem>& problems) {
    std::string s;
    for (const auto& p : problems) s += "  " + p.text() + "\n";
    return s;
}

}  // namespace

// The baseline for the cases below: they break one thing in this same fixture, so a problem
// already present here would blur what each of them shows.
TEST(DrivingSceneRules, ACompleteDrivingScenePasses) {
    const auto problems = check(drivingScene());
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(DrivingSceneRules, EachBrokenRuleIsReportedWithItsPlaceAndReason) {
    struct Case {
        const char* what;
        // Receives a scene built for this case alone and changes it in place.
        std::function<void(json&)> breakIt;
        std::string pointer;  // the object the problem is reported at
        const char* reason;   // part of the reason
    } cases[] = {
        // One bus per garage bus, each drivable and carrying its trigger and arrow.
        {"five buses", [](json& s) { managerOf(s)["AllVehicles"].erase(5); }, kManager,
         "AllVehicles holds 5 buses; the garage has 6"},
        {"a bus listed twice", [](json& s) { managerOf(s)["AllVehicles"][5] = "@Bus0"; }, "/objects/1",
         "appears twice in GamePlayManager.AllVehicles"},
        {"a bus without a controller", [](json& s) { busAt(s, 2)["components"].erase(2); }, "/objects/3",
         "(garage bus 2) has no CarController"},
        {"a bus without a trigger", [](json& s) { busAt(s, 3)["components"].erase(3); }, "/objects/4",
         "(garage bus 3) carries no BusTrigger"},
        {"a bus without its arrow", [](json& s) { busAt(s, 4).erase("children"); }, "/objects/5",
         "(garage bus 4) carries no BusArrow"},
        // One fuel rate per level of each mode.
        {"nine parking fuel rates", [](json& s) { managerOf(s)["fuelConsumptionRateParking"].erase(9); }, kManager,
         "fuelConsumptionRateParking holds 9 rates; there are 10 levels"},
        {"no pick-and-drop fuel rates", [](json& s) { managerOf(s).erase("fuelConsumptionRatePickDrop"); }, kManager,
         "fuelConsumptionRatePickDrop holds 0 rates"},
        {"a negative fuel rate", [](json& s) { managerOf(s)["fuelConsumptionRateParking"][3] = -0.5; }, kManager,
         "fuelConsumptionRateParking[3] is not a rate of zero or more"},
        // The order the checkpoints are revealed in: the last listed comes first.
        {"the route listed from start to end",
         [](json& s) {
             // Now Far is listed last and so is shown first; the way from the spawn at z = 0 to
             // Far at 60 runs through Near at 30, which is still hidden.
             std::swap(levelAt(s, 2)["components"][0]["Checkpoints"][0],
                       levelAt(s, 2)["components"][0]["Checkpoints"][1]);
         },
         levelPointer(2), "which is shown only later; Checkpoints lists the route from its end to its start"},
        {"the first target behind the bus",
         [](json& s) {
             // Child 0 is the spawn. Turned by 180 degrees it faces -Z, while the first target
             // stays at z = 30.
             levelAt(s, 3)["children"][0]["rotation"] = {0, 180, 0};
         },
         levelPointer(3), "lies behind the spawn point"},
        // Checkpoints and a bay in every level, each with its zone.
        {"a level without checkpoints", [](json& s) { levelAt(s, 4)["components"][0]["Checkpoints"] = json::array(); },
         levelPointer(4), "level 4 (\"ParkingMode/Levels/Level4\") has no checkpoints"},
        {"a level without a bay", [](json& s) { levelAt(s, 5)["components"][0].erase("Parkingpoint"); },
         levelPointer(5), "has no final target (Level.Parkingpoint, a \"parkpoint\" zone)"},
        {"a bay with the wrong tag", [](json& s) { levelAt(s, 6)["children"][3]["tag"] = "checkpoint"; },
         levelPointer(6) + "/children/3", "has no trigger zone tagged \"parkpoint\""},
        {"a checkpoint that is not a trigger",
         [](json& s) { levelAt(s, 7)["children"][1]["components"][0]["isTrigger"] = false; },
         levelPointer(7) + "/children/1", "has no trigger zone tagged \"checkpoint\""},
        {"nine levels", [](json& s) { s["objects"][7]["children"][0]["children"].erase(9); }, "/objects/7/children/0",
         "has 9 levels; the menu offers 10"},
        {"a level active in the scene", [](json& s) { levelAt(s, 1)["active"] = true; }, levelPointer(1),
         "must be inactive in the scene; the level set activates the chosen one"},
        {"the parking root active in the scene", [](json& s) { s["objects"][7]["active"] = true; }, "/objects/7",
         "must be inactive in the scene until its mode is chosen"},
        // Three lamps in the start lights.
        {"two lamps", [](json& s) { lightsOf(s)["components"][0]["lights"].erase(2); }, "/objects/10",
         "the start lights need 3 different lamps in Signals.lights, found 2"},
        {"one lamp listed twice", [](json& s) { lightsOf(s)["components"][0]["lights"][2] = "@Lights/L0"; },
         "/objects/10", "found 2"},
        {"no start lights", [](json& s) { s["objects"].erase(10); }, "",
         "the driving scene has no start lights (Signals)"},
        // The straight run between consecutive targets.
        {"a wall across the street",
         [](json& s) {
             // The wall covers x from -15 to 15 and z from 44.5 to 45.5, between Near at 30 and
             // Far at 60, so there is no way past it on the 14 m street. Every level has this
             // layout; the case looks for the report at level 0.
             s["objects"].push_back({{"name", "Wall"},
                                     {"position", {0, 1.5, 45}},
                                     {"components", {{{"type", "BoxCollider"}, {"size", {30, 3, 1}}}}}});
         },
         levelPointer(0),
         "the straight run from \"ParkingMode/Levels/Level0/Near\" to \"ParkingMode/Levels/Level0/Far\" is blocked by "
         "\"Wall\" in scenes/1.json"},
        // The route a person drives: there, on the street, through every target, with a
        // junction zone at each turn.
        {"a level without its route", [](json& s) { levelAt(s, 2)["components"].erase(1); }, levelPointer(2),
         "the level has no route (LevelRoute)"},
        {"a route across the pavement",
         [](json& s) {
             // The line reaches x = 12 at z = 45 and so crosses the road's edge at x = 7 when z is
             // 7 / 12 * 45 = 26.25.
             levelAt(s, 3)["components"][1]["points"] = {{0, 0, 0}, {12, 0, 45}, {0, 0, 90}};
         },
         levelPointer(3), "leaves the road at"},
        {"a target off the route",
         [](json& s) {
             // The zone is 10 m wide, so at x = 6.5 it covers 1.5 to 11.5 and the route along x =
             // 0 no longer passes through it.
             levelAt(s, 4)["children"][2]["position"] = {6.5, 2, 60};
         },
         levelPointer(4) + "/children/2", "stands 6.5 m off the level's route"},
        {"a checkpoint seen from 40 m only",
         [](json& s) {
             // The post's centre stays at 5 m, so a height of 4 spans 3 to 7 m: the rule measures
             // the top above the ground, not the post's own length.
             levelAt(s, 7)["children"][1]["children"][0]["scale"] = {0.4, 4, 0.4};
         },
         levelPointer(7) + "/children/1", "stands 7.0 m tall; it needs 9 m to be seen from 60 m"},
        {"a turn without its junction zone",
         [](json& s) {
             // The detour bends at (0, 45) and breaks two rules at once, the missing zone and the
             // missing arrow; this case and the next look for one each.
             levelAt(s, 5)["components"][1]["points"] = {{0, 0, 0}, {0, 0, 45}, {-5, 0, 50}, {0, 0, 90}};
         },
         levelPointer(5), "with no junction zone (tag \"chowk\") on the corner"},
        {"a turn without its painted arrow",
         [](json& s) {
             levelAt(s, 5)["components"][1]["points"] = {{0, 0, 0}, {0, 0, 45}, {-5, 0, 50}, {0, 0, 90}};
         },
         levelPointer(5), "the route turns at (0.0, 45.0) with no painted turn arrow in the lane before the corner"},
        {"a turn arrow bent the wrong way",
         [](json& s) {
             // The route leaves (0, 45) towards -X, while a yaw of 35 degrees swings the arrow
             // from +Z towards +X. The arrow lies 15 m before the corner.
             levelAt(s, 8)["components"][1]["points"] = {{0, 0, 0}, {0, 0, 45}, {-5, 0, 50}, {0, 0, 90}};
             levelAt(s, 8)["children"].push_back({{"name", "Arrow"},
                                                  {"position", {0, 0.03, 30}},
                                                  {"rotation", {0, 35, 0}},
                                                  {"components", {{{"type", "MeshRenderer"}, {"shape", "arrow"}}}}});
         },
         levelPointer(8), "the painted arrow before the turn at (0.0, 45.0) bends the other way"},
        {"a junction zone where the route goes straight on",
         [](json& s) {
             // The level already has four children, so the zone becomes child 4, the index in the
             // expected pointer.
             levelAt(s, 6)["children"].push_back(
                 {{"name", "Junction"},
                  {"tag", "chowk"},
                  {"position", {0, 1.5, 45}},
                  {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {14, 3, 14}}}}}});
         },
         levelPointer(6) + "/children/4", "where it does not turn; its hint would send the driver off the route"},
        {"a wall where the bus's nose stops in the bay",
         [](json& s) {
             // The wall stands beyond the bay's centre at z = 90, with its near face at 94.5. A 12
             // m bus centred in the bay reaches 96, so only a run lengthened by half a bus meets
             // it.
             s["objects"].push_back({{"name", "Wall"},
                                     {"position", {0, 1.5, 95}},
                                     {"components", {{{"type", "BoxCollider"}, {"size", {30, 3, 1}}}}}});
         },
         levelPointer(8), "to \"ParkingMode/Levels/Level8/Bay\" is blocked by \"Wall\""},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so no breakage carries over.
        json scene = drivingScene();
        c.breakIt(scene);
        const auto problems = check(scene);
        bool found = false;
        // Other problems may appear beside the expected one, since one change can break several
        // rules, but each must be in the driving scene's file. The reason and the pointer have to
        // match in the same problem.
        for (const auto& p : problems) {
            EXPECT_EQ(p.file, "scenes/1.json") << c.what << ": " << p.text();
            if (p.reason.find(c.reason) != std::string::npos && p.pointer == c.pointer) found = true;
        }
        EXPECT_TRUE(found) << c.what << ": expected at \"" << c.pointer << "\": " << c.reason << "\ngot:\n"
                           << listed(problems);
    }
}

TEST(DrivingSceneRules, TheTownTheDrivingSceneLoadsMustExist) {
    const auto problems = check(drivingScene(), false);
    // Exactly one problem means that the rules needing the town's roads add no follow-up reports
    // when it is absent. The assertion also stops the test before problems[0] could be read from
    // an empty list.
    ASSERT_EQ(problems.size(), 1u) << listed(problems);
    EXPECT_EQ(problems[0].file, "scenes/1.json");
    EXPECT_EQ(problems[0].reason, "the driving scene needs the town, scene \"2\", which is missing");
}

// The three breakages sit in unrelated places, the manager, level 4 and the start lights, and each
// yields one problem, so a check that stopped early would give fewer than 3.
TEST(DrivingSceneRules, EveryProblemIsListedNotJustTheFirst) {
    json scene = drivingScene();
    managerOf(scene)["AllVehicles"].erase(5);
    levelAt(scene, 4)["components"][0]["Checkpoints"] = json::array();
    lightsOf(scene)["components"][0]["lights"].erase(2);
    const auto problems = check(scene);
    EXPECT_EQ(problems.size(), 3u) << listed(problems);
}

// ---- the route's swept path

namespace {

// The fixture's street as a town: a 14 m carriageway along +Z with its StreetMap, and whatever a
// case stands on it.
json townWith(const json& thing) {
    // The second group of four road numbers is the side street: x from -7 to 60 and z from 53 to
    // 67, 14 m wide and centred on z = 60, where level 1 turns.
    json objects = {{{"name", "Ground"}},
                    {{"name", "StreetMap"},
                     {"components", {{{"type", "StreetMap"}, {"roads", {-7, -20, 7, 120, -7, 53, 60, 67}}}}}}};
    // A null thing leaves the street empty. Otherwise it lands at index 2, after the ground and
    // the street map, which the expected "/objects/2" relies on.
    if (!thing.is_null()) objects.push_back(thing);
    return {{"objects", objects}};
}

// The position is the centre of the box, so something standing on the ground needs a y of half its
// height: 2.5 for a 5 m lamp post.
json solid(const std::string& name, tb::Vec3 at, tb::Vec3 size) {
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
}

// Level 0 (like every level of the fixture) drives its targets' straight line up the street;
// level 1 turns right at z = 60 into a side street (its targets are not on that route, which
// only this test's rule ignores).
json routedScene() {
    json scene = drivingScene();
    // The bay at z = 90 is now 30 m from the nearest point of the route, its corner at (0, 60),
    // and that corner has neither a junction zone nor a painted arrow.
    levelAt(scene, 1)["components"][1]["points"] = {{0, 0, 0}, {0, 0, 60}, {50, 0, 60}};
    return scene;
}

// Matches the quoted name together with the rule's wording, so reports of other rules do not
// count. The first match wins, and `where` is written only then, as the file, a space and the
// pointer.
bool inTheWay(const std::vector<tb::ContentProblem>& problems, const std::string& name, std::string* where = nullptr) {
    for (const auto& p : problems)
        if (p.reason.find("\"" + name + "\" stands in the way a bus drives the route") != std::string::npos) {
            if (where) *where = p.file + " " + p.pointer;
            return true;
        }
    return false;
}

}  // namespace

TEST(DrivingSceneRules, ARoutedLevelWithItsStreetClearPasses) {
    // Passing nullptr makes a null json, which townWith() takes as nothing on the street.
    const auto problems = check(routedScene(), true, townWith(nullptr));
    // Level 1's targets stand off its turning route; nothing else may be wrong.
    for (const auto& p : problems) EXPECT_NE(p.reason.find("level 1"), std::string::npos) << p.text();
}

// The cases come in pairs that differ in little. The two cars share x = 2.0 and size, but the one
// at z = 87 is let off for being close to the bay at 90, while the one at 78 is reported. The two
// bollards both stand 3.8 m from the straight line x = 0; only the one on the inside of the corner
// is reported, so it is level 1's turn that reaches it.
TEST(DrivingSceneRules, AnythingSolidInTheRoutesSweptPathIsReportedWhereItStands) {
    struct Case {
        const char* what;
        json thing;
        bool reported;
    } cases[] = {
        {"a lamp post in the lane", solid("Lamp", {0.5f, 2.5f, 45}, {0.3f, 5, 0.3f}), true},
        // 1.95 m from the line: clear of the straight run's corridor, not of a driver's swept path.
        {"a bin at the lane's edge", solid("Bin", {2.2f, 0.5f, 45}, {0.5f, 1, 0.5f}), true},
        {"a lamp post on the pavement", solid("Lamp", {8.5f, 2.5f, 45}, {0.3f, 5, 0.3f}), false},
        {"a kerb stone across the street", solid("Kerb", {0, 0.05f, 45}, {14, 0.1f, 0.3f}), false},
        {"a sign overhead", solid("Sign", {0, 6, 45}, {14, 1, 0.3f}), false},
        {"a car beside the bay, inside its mouth", solid("Car", {2.0f, 0.75f, 87}, {1.8f, 1.5f, 4.3f}), false},
        {"a car at the kerb before the bay", solid("Car", {2.0f, 0.75f, 78}, {1.8f, 1.5f, 4.3f}), true},
        // Level 1 turns right at (0, 60): a 12 m bus cuts across the inside of the corner.
        {"a bollard inside the corner", solid("Bollard", {4, 0.5f, 56}, {0.4f, 1, 0.4f}), true},
        {"a bollard outside the corner", solid("Bollard", {-4, 0.5f, 64}, {0.4f, 1, 0.4f}), false},
        {"a tree crown over the lane",
         {{"name", "Tree"},
          {"position", {3.0f, 3.0f, 20}},
          {"scale", {3, 3, 3}},
          {"components", {{{"type", "SphereCollider"}}}}},
         true},
    };
    for (const auto& c : cases) {
        const std::string name = c.thing["name"];
        std::string where;
        // Level 1 brings problems of its own into every case, so the test asks only about the
        // named thing and never expects an empty list.
        const auto problems = check(routedScene(), true, townWith(c.thing));
        EXPECT_EQ(inTheWay(problems, name, &where), c.reported) << c.what << "\n" << listed(problems);
        // `where` stays empty when nothing was reported, so the place is compared only for the
        // cases that expect a report.
        if (c.reported) {
            EXPECT_EQ(where, "scenes/2.json /objects/2") << c.what << ": reported where it stands";
        }
    }
}
