/*
 * Exercises the JSON content library end to end: scene and template files are written to a
 * temporary directory, loaded through an engine or examined with check(), and the resulting
 * objects or error texts are compared. The Content fixture registers the component types, clears
 * the shared journal and gives the engine its library before a test body runs. Gadget is the
 * target for field, reference and operation tests, while Keeper and AddsB act from their own Awake
 * calls to test scene replacement. The Registry tests at the end work without files and call the
 * type registry directly. The registry, the scene rules, the journal and Keeper::instance outlive
 * a single test, so a change to one of them can be felt in others.
 */
#include "support/Recorder.hpp"
#include "support/TempDir.hpp"

#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/ContentPlaces.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Register.hpp"

#include <gtest/gtest.h>

using tbtest::journal;

namespace {

// SetShade receives these as plain numbers when called through the registry, so the values matter:
// the Registry test passes 1 and expects Dark.
enum class Shade { Light = 0, Dark = 1 };

// A component with one field of every kind the loader reads.
class Gadget : public tb::Component {
    TB_COMPONENT(Gadget)
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    tb::Vec3 offset{0, 0, 0};
    tb::Color tint;
    // Written in JSON as "@Root/Later", a path of object names from a root down. The path may name
    // an object that comes later in the file.
    tb::SceneObject* target = nullptr;
    tb::Transform* spot = nullptr;
    // A component reference may name the type, as in "@Root/Later#Gadget". With a bare "@Y" the
    // Gadget is looked up on Y, and the load fails if Y has none.
    Gadget* buddy = nullptr;
    std::vector<tb::SceneObject*> list;
    std::vector<float> rates;
    // Set from "template:Coin". The shared pointer keeps the template alive for as long as the
    // component holds it, and tests pass it straight to Instantiate.
    std::shared_ptr<const tb::ObjectTemplate> prefab;
    // Neither this nor shade is registered as a field, so JSON can't name them. Operations change
    // them and the tests read the members directly.
    int pings = 0;
    Shade shade = Shade::Light;
    void Ping() { ++pings; }
    void SetShade(Shade s) { shade = s; }
    void Befriend(Gadget* g) { buddy = g; }
};

// A persistent scene singleton, as the game's audio manager and loading screen are.
class Keeper : public tb::Component {
    TB_COMPONENT(Keeper)
    static Keeper* instance;
    void Awake() override {
        // A second copy removes its whole object, not just this component. The early return
        // matters: going on would make the doomed copy the instance and mark its object to be
        // kept.
        if (instance && instance != this) {
            tb::Engine::get().destroy(object());
            return;
        }
        instance = this;
        tb::Engine::get().keepAcrossLoads(object());
    }
    void OnDestroy() override {
        // A rejected duplicate is destroyed too, and must not clear the pointer to the first
        // Keeper. Only the current holder resets it.
        if (instance == this) instance = nullptr;
    }
};
Keeper* Keeper::instance = nullptr;

// Loads scene "B" additively when created, as the driving scene loads the town.
class AddsB : public tb::Component {
    // The request is made from Awake, while the load that created this object is still under way.
    // The second argument asks for B to be added beside the current scene, so a test that creates
    // an AddsB needs a scenes/B.json as well.
    TB_COMPONENT(AddsB)
    void Awake() override { tb::Engine::get().loadScene("B", true); }
};

}  // namespace

// JSON keys and by-name access reach just what is listed here. A new Gadget member needs its own
// TB_FIELD line before a scene can set it; without one its key is reported as an unknown field.
TB_REGISTER_TYPE(Gadget) {
    TB_FIELD(count);
    TB_FIELD(speed);
    TB_FIELD(flag);
    TB_FIELD(label);
    TB_FIELD(offset);
    TB_FIELD(tint);
    TB_FIELD(target);
    TB_FIELD(spot);
    TB_FIELD(buddy);
    TB_FIELD(list);
    TB_FIELD(rates);
    TB_FIELD(prefab);
    TB_OP(Ping);
    TB_OP(SetShade);
    // Callers must use "MakeFriends"; the member name Befriend is not found through the registry.
    TB_OP_AS("MakeFriends", Befriend);
}
TB_REGISTER_TYPE(Keeper) {}
TB_REGISTER_TYPE(AddsB) {}

namespace {

// Members are destroyed in reverse order, so the engine goes before the fixture's hold on the
// library, and the directory object goes last.
struct Content : ::testing::Test {
    tbtest::TempDir dir;
    std::shared_ptr<tb::ContentLibrary> lib;
    tb::Engine engine;
    void SetUp() override {
        // The registry is one object for the whole process, so these calls repeat for each test
        // that uses the fixture. Registering a type again leaves its entry unchanged.
        auto& types = tb::TypeRegistry::get();
        tb::registerType<Gadget>(types);
        tb::registerType<Keeper>(types);
        tb::registerType<AddsB>(types);
        tb::registerType<tbtest::Recorder>(types);
        // Earlier tests may have left entries in the shared journal, and several tests compare it
        // whole or expect it to be empty.
        journal().clear();
        lib = std::make_shared<tb::ContentLibrary>(dir.path);
        engine.setSceneSource(lib);
    }
    // Turns a load failure into text that can be compared; an empty string means the scene loaded.
    // Only ContentError is caught, so an exception of another type escapes and fails the test.
    std::string loadError(const std::string& scene) {
        try {
            engine.loadFirstScene(scene);
        } catch (const tb::ContentError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Content, EveryFieldKindLoadsAndReferencesResolveAfterAllObjectsExist) {
    dir.write("templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Gadget", "count": 7}]})");
    dir.write("scenes/A.json", R"({"objects": [
      {"name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
        {"type": "Gadget", "count": 3, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, -1],
         "tint": "#FF000080", "target": "@Root/Later", "spot": "@Root/Later", "buddy": "@Root/Later#Gadget",
         "list": ["@Root", null, "@Root/Later"], "rates": [0.5, 1, 2], "prefab": "template:Coin"}],
       "children": [{"name": "Later", "tag": "checkpoint", "components": [{"type": "Gadget"}]}]}
    ]})");
    engine.loadFirstScene("A");
    auto* root = engine.find("Root");
    ASSERT_NE(root, nullptr);
    auto* g = root->GetComponent<Gadget>();
    auto* later = engine.find("Root/Later");
    EXPECT_EQ(g->count, 3);
    EXPECT_FLOAT_EQ(g->speed, 2.5f);
    EXPECT_TRUE(g->flag);
    EXPECT_EQ(g->label, "hi");
    EXPECT_EQ(g->offset, tb::Vec3(1, 0, -1));
    // The last two digits of "#FF000080" are the alpha: hex 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(g->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(g->target, later);
    EXPECT_EQ(g->spot, &later->transform());
    EXPECT_EQ(g->buddy, later->GetComponent<Gadget>());
    // A null in the JSON array keeps its slot as a null pointer, so the positions of the other
    // elements don't shift.
    EXPECT_EQ(g->list, (std::vector<tb::SceneObject*>{root, nullptr, later}));
    EXPECT_EQ(g->rates, (std::vector<float>{0.5f, 1, 2}));
    EXPECT_EQ(later->tag, "checkpoint");
    EXPECT_NEAR(root->transform().eulerAngles().y, 90, 1e-3);
    // Later has no position of its own, so it sits exactly at its parent's (1, 2, 3). Root's 90
    // degree turn doesn't move a child whose offset is zero.
    EXPECT_EQ(later->transform().position(), tb::Vec3(1, 2, 3));
    ASSERT_TRUE(g->prefab);
    // The template was only held by the field until now; this call makes an object from it and
    // puts it under Later.
    auto* coin = tb::Instantiate(g->prefab, &later->transform());
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->GetComponent<Gadget>()->count, 7);
    EXPECT_EQ(coin->parent(), later);
}

struct BadCase {
    const char* name;
    const char* objects;
    const char* expected;  // the whole "file: pointer: reason" line, or its start
};

class BadContent : public Content, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadContent, StopsTheLoadNamingFilePointerAndReason) {
    const BadCase& c = GetParam();
    // The prefix {"objects": is part of the same line and takes 12 characters with its space, so
    // it counts towards the columns in the expected texts. Changing it shifts every one of them.
    dir.write("scenes/Bad.json", std::string(R"({"objects": )") + c.objects + "}");
    const std::string err = loadError("Bad");
    // The text may match anywhere in the message, which is why some rows can leave out the file
    // name and begin at the pointer.
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_EQ(engine.find("X"), nullptr) << "nothing of a broken scene is left";
    // A failed first load must leave no active scene either, not merely an empty one.
    EXPECT_EQ(engine.activeScene(), nullptr);
}

// Reported columns point at the first character of the offending token: in NumberBeyondDouble,
// 1e400 starts at column 71. The numeric rows sit just past their limits. 1e400 overflows a
// double, so parsing itself fails and the pointer is the root; 1e39 fits a double but not a float
// (about 3.4e38), so the field is named. 1e30 is whole but too big for an int, and -2147483649 is
// one below the smallest. VectorBeyondFloat has four elements, and its wrong length is reported
// before the oversized 4e38.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadContent,
    ::testing::Values(
        BadCase{"UnknownType", R"([{"name": "X", "components": [{"type": "Nope"}]}])",
                "scenes/Bad.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadCase{"UnknownField", R"([{"name": "X", "components": [{"type": "Gadget", "cuont": 1}]}])",
                "scenes/Bad.json: /objects/0/components/0/cuont: unknown field \"cuont\" of Gadget"},
        BadCase{"WrongValueType", R"([{"name": "X", "components": [{"type": "Gadget", "speed": "fast"}]}])",
                "scenes/Bad.json: /objects/0/components/0/speed: expected a number, got a string"},
        BadCase{"FractionForInt", R"([{"name": "X", "components": [{"type": "Gadget", "count": 1.5}]}])",
                "/objects/0/components/0/count: expected a whole number"},
        BadCase{"DanglingReference", R"([{"name": "X", "components": [{"type": "Gadget", "target": "@X/Gone"}]}])",
                "scenes/Bad.json: /objects/0/components/0/target: reference \"@X/Gone\" resolves to nothing"},
        BadCase{"MissingComponentOnTarget",
                R"([{"name": "X", "components": [{"type": "Gadget", "buddy": "@Y"}]}, {"name": "Y"}])",
                "/objects/0/components/0/buddy: reference \"@Y\": object Y has no Gadget component"},
        BadCase{"BadArrayElement", R"([{"name": "X", "components": [{"type": "Gadget", "rates": [1, "two"]}]}])",
                "/objects/0/components/0/rates/1: expected a number, got a string"},
        BadCase{"UnknownObjectField", R"([{"name": "X", "colour": 1}])", "/objects/0/colour: unknown object field"},
        BadCase{"ShortVector", R"([{"name": "X", "position": [1, 2]}])",
                "/objects/0/position: expected an array of 3 numbers"},
        BadCase{"MissingTemplate", R"([{"name": "X", "components": [{"type": "Gadget", "prefab": "template:Nope"}]}])",
                "/objects/0/components/0/prefab: there is no template named \"Nope\""},
        BadCase{"SyntaxError", R"([{"name": "X",}])", "scenes/Bad.json: /: invalid JSON at line 1, column"},
        // Numbers the JSON library itself cannot hold, and numbers too big for the field.
        BadCase{"NumberBeyondDouble", R"([{"name": "X", "components": [{"type": "Gadget", "speed": 1e400}]}])",
                "scenes/Bad.json: /: invalid JSON at line 1, column 71: number overflow parsing '1e400'"},
        BadCase{"NegativeBeyondDouble", R"([{"name": "X", "position": [0, -1e400, 0]}])",
                "scenes/Bad.json: /: invalid JSON at line 1, column 44: number overflow parsing '-1e400'"},
        BadCase{"HugeFloatForInt", R"([{"name": "X", "components": [{"type": "Gadget", "count": 1e30}]}])",
                "scenes/Bad.json: /objects/0/components/0/count: integer 1e+30 is out of range"},
        BadCase{"HugeWholeNumberForInt",
                R"([{"name": "X", "components": [{"type": "Gadget", "count": 18446744073709551615}]}])",
                "scenes/Bad.json: /objects/0/components/0/count: integer 18446744073709551615 is out of range"},
        BadCase{"NegativeBeyondInt", R"([{"name": "X", "components": [{"type": "Gadget", "count": -2147483649}]}])",
                "scenes/Bad.json: /objects/0/components/0/count: integer -2147483649 is out of range"},
        BadCase{"FloatBeyondFloat", R"([{"name": "X", "components": [{"type": "Gadget", "speed": 1e39}]}])",
                "scenes/Bad.json: /objects/0/components/0/speed: number 1e+39 is out of range"},
        BadCase{"VectorBeyondFloat", R"([{"name": "X", "scale": [1, 1, 3e38, 4e38]}])",
                "scenes/Bad.json: /objects/0/scale: expected an array of 3 numbers"},
        BadCase{"VectorElementBeyondFloat", R"([{"name": "X", "scale": [1, 4e38, 1]}])",
                "scenes/Bad.json: /objects/0/scale: element 1: number 4e+38 is out of range"},
        BadCase{"BadUtf8", "[{\"name\": \"X\xff\"}]",
                "scenes/Bad.json: /: invalid JSON at line 1, column 23: syntax error while parsing value - invalid "
                "string: ill-formed UTF-8 byte"}),
    [](const auto& info) { return std::string(info.param.name); });

// Wraps the innermost object in depth parents named "N". Each one adds two JSON levels, its object
// and its children array, but only one level of scene objects. The two limits tested below
// therefore count differently.
std::string nestedChildren(int depth, const std::string& innermost) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += innermost;
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

TEST_F(Content, DeeplyNestedContentIsRefusedWithFileAndPlaceInsteadOfOverflowingTheStack) {
    // 10,000 levels of children: the JSON alone is refused before anything walks it.
    dir.write("scenes/Deep.json", R"({"objects": [)" + nestedChildren(10000, R"({"name": "X"})") + "]}");
    // 10,000 parents make over 20,000 JSON levels against a limit of 256, so the error carries the
    // root pointer "/" and a parse position instead of an object's place.
    const std::string err = loadError("Deep");
    EXPECT_NE(err.find("scenes/Deep.json: /: invalid JSON at line 1, column "), std::string::npos) << err;
    EXPECT_NE(err.find("nested deeper than 256 levels"), std::string::npos) << err;

    // A template 100 deep that uses itself at the bottom nests far deeper than any one file.
    dir.write("templates/Tower.json", nestedChildren(100, R"({"template": "Tower"})"));
    dir.write("scenes/Towers.json", R"({"objects": [{"template": "Tower"}]})");
    // Tower.json has about 200 JSON levels and passes the 256 limit on its own. Each expansion
    // adds 100 objects, so the 128 limit is crossed inside the second copy, which also ends the
    // endless recursion.
    const std::string towers = loadError("Towers");
    EXPECT_NE(towers.find("templates/Tower.json: "), std::string::npos) << towers;
    EXPECT_NE(towers.find("objects nest more than 128 deep"), std::string::npos) << towers;

    // Real scenes nest a dozen levels; a hundred still loads.
    dir.write("scenes/Tall.json", R"({"objects": [)" + nestedChildren(100, R"({"name": "Top"})") + "]}");
    // 100 parents plus Top are 101 objects deep, under 128. In JSON that is 200 levels plus the
    // outer object, the objects array and Top itself, 203 in all and under 256.
    EXPECT_EQ(loadError("Tall"), "");
    EXPECT_NE(engine.find("Top"), nullptr);
}

TEST_F(Content, ANumberBeyondADoubleInATemplateNamesTheTemplateAndCheckListsIt) {
    dir.write("templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Gadget", "speed": 1e400}]})");
    dir.write("scenes/A.json", R"({"objects": [{"template": "Coin"}]})");
    // Scene A is well formed; the error has to name the template it pulls in, with the column
    // counted within that template's file.
    const std::string err = loadError("A");
    EXPECT_NE(err.find("templates/Coin.json: /: invalid JSON at line 1, column 61: number overflow parsing '1e400'"),
              std::string::npos)
        << err;
    std::vector<tb::ContentProblem> problems;
    // Unlike a load, check() must not throw on a file that can't be parsed, but return the failure
    // as an entry in the list.
    EXPECT_NO_THROW(problems = lib->check());
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].text().find("number overflow parsing '1e400'"), std::string::npos) << problems[0].text();
}

TEST_F(Content, CheckListsEveryProblemNotJustTheFirst) {
    dir.write("scenes/One.json",
              R"({"objects": [{"name": "X", "components": [{"type": "Nope"}, {"type": "Gadget", "speed": true}]}]})");
    dir.write("scenes/Two.json", R"({"objects": [{"name": "Y", "components": [{"type": "Gadget", "target": "@Z"}]}]})");
    dir.write("scenes/Fine.json", R"({"objects": [{"name": "F"}]})");
    const auto problems = lib->check();
    // One.json gives two problems, because the unknown type of the first component doesn't stop
    // the second from being examined. Two.json gives one for the dangling "@Z", and Fine.json
    // gives none. The indexes below also rely on problems coming in file order, One before Two.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].file, "scenes/One.json");
    EXPECT_EQ(problems[0].pointer, "/objects/0/components/0/type");
    EXPECT_EQ(problems[1].pointer, "/objects/0/components/1/speed");
    EXPECT_EQ(problems[2].file, "scenes/Two.json");
    EXPECT_TRUE(journal().empty());
}

// A rule's problem names the object it is about: among objects of the same name, the one it is;
// its component and field; and the file as it is now, after the file changed.
TEST_F(Content, ARuleNamesTheFileAndThePlaceOfTheObjectItFindsWrong) {
    // Rules are the process's: added once however often the test runs.
    static const bool added =
        (tb::addSceneRule(
             "Places",
             [](const tb::Scene& scene, const tb::ContentLibrary& lib, std::vector<tb::ContentProblem>& out) {
                 // Built anew each time the rule runs, so the places come from the file as it
                 // stands at that check. The test rewrites the file between checks.
                 const tb::ContentPlaces places(lib, scene.name);
                 // Looks one level below the roots only, which is where the Seat objects are.
                 for (tb::SceneObject* root : scene.roots)
                     for (tb::Transform* t : root->transform().children())
                         if (auto* g = t->object()->GetComponent<Gadget>(); g && g->count < 0)
                             out.push_back(places.at(t->object(), g, "count", "the count is below 0"));
                 // With no object to point at, a null object yields the root pointer "/".
                 if (scene.roots.empty()) out.push_back(places.at(nullptr, "the scene is empty"));
             }),
         true);
    ASSERT_TRUE(added);
    // Returns a whole scene file in which the second seat has the given count. The Recorder in
    // front of its Gadget puts the Gadget at component index 1, so a place that counted only
    // Gadgets would come out wrong.
    auto scene = [](int second) {
        // Siblings have names of their own (the loader refuses two of one name).
        return R"({"objects": [{"name": "Row", "children": [
            {"name": "Seat", "components": [{"type": "Gadget", "count": 1}]},
            {"name": "Seat2", "components": [{"type": "Recorder"}, {"type": "Gadget", "count": )" +
            std::to_string(second) + "}]}]}]}";
    };
    dir.write("scenes/Places.json", scene(-1));
    auto problems = lib->check();
    ASSERT_EQ(problems.size(), 1u);
    // Row is object 0, Seat2 is child 1 and its Gadget is component 1. Seat has count 1 and is not
    // reported.
    EXPECT_EQ(problems[0].text(), "scenes/Places.json: /objects/0/children/1/components/1/count: the count is below 0");

    // substr(13) drops the opening {"objects": [ from the generated text, so Lead can be put in
    // front of Row. Row moves from index 0 to 1, and the pointer has to follow. Changing the start
    // of the generated text means changing the 13.
    dir.write("scenes/Places.json", R"({"objects": [{"name": "Lead"}, )" + scene(-2).substr(13));
    problems = lib->check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].pointer, "/objects/1/children/1/components/1/count");

    dir.write("scenes/Places.json", R"({"objects": []})");
    problems = lib->check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(), "scenes/Places.json: /: the scene is empty");
}

TEST_F(Content, CheckRunsNoGameCode) {
    dir.write("scenes/A.json", R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "label": "x"}]}]})");
    EXPECT_TRUE(lib->check().empty());
    // A Recorder writes to the journal when it awakens, as the next test shows, so an empty
    // journal means that checking the scene didn't wake it.
    EXPECT_TRUE(journal().empty());
}

TEST_F(Content, BuildingAwakensActiveObjectsInHierarchyOrderAfterEveryReferenceIsSet) {
    dir.write("scenes/A.json", R"({"objects": [
      {"name": "P", "components": [{"type": "Recorder", "label": "p"}], "children": [
        {"name": "Q", "components": [{"type": "Recorder", "label": "q"}]},
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]}]},
      {"name": "R", "components": [{"type": "Recorder", "label": "r"}]}]})");
    engine.loadFirstScene("A");
    // Depth first, parent before child and siblings in file order. Each object gets Awake and then
    // OnEnable before the next one starts: P, its child Q, then R. Off is inactive and leaves no
    // entry at all.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"p.Awake", "p.OnEnable", "q.Awake", "q.OnEnable", "r.Awake", "r.OnEnable"}));
}

TEST_F(Content, ReplacingLoadDestroysAllButPersistentObjectsAndADuplicateSingletonRemovesItself) {
    dir.write("scenes/A.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Keeper"}]},
                                               {"name": "Plain", "components": [{"type": "AddsB"}]}]})");
    dir.write("scenes/B.json", R"({"objects": [{"name": "Town"}]})");
    engine.loadFirstScene("A");
    // The load that AddsB asked for during Awake is finished by the time loadFirstScene returns,
    // without a call to frame().
    EXPECT_NE(engine.find("Town"), nullptr) << "B was added beside A";
    EXPECT_EQ(engine.activeScene()->name, "A");
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);

    // Once the engine is running, a replacing load is only queued. The old objects stay until the
    // frame below carries it out.
    engine.loadScene("A");
    EXPECT_NE(engine.find("Plain"), nullptr) << "loads wait for the end of the frame";
    engine.frame(1.0f / 60);
    // The new A brings its own Keeper, whose Awake finds the instance taken and destroys its
    // object. That removal, and the additive load of B by the new AddsB, are both complete after
    // this single frame.
    EXPECT_EQ(Keeper::instance, first) << "the first singleton survives; the new copy went";
    EXPECT_EQ(engine.findObjectsOfType<Keeper>().size(), 1u);
    EXPECT_EQ(engine.findObjectsOfType<AddsB>().size(), 1u);
    EXPECT_EQ(engine.findObjectsOfType<tbtest::Recorder>().size(), 0u);
    int towns = 0;
    // find() returns one object and would hide a leftover Town, so the engine's whole object list
    // is counted.
    for (auto& o : engine.objects()) towns += o->name == "Town";
    EXPECT_EQ(towns, 1) << "the old additive scene went with the rest and the new one came back once";
    // An object kept across loads can still be destroyed explicitly. It also resets the static
    // pointer, which would otherwise outlive this engine and make a Keeper in a later test remove
    // itself.
    engine.destroy(first->object());
    engine.frame(1.0f / 60);
    EXPECT_EQ(Keeper::instance, nullptr);
}

TEST_F(Content, CloneCopiesComponentsAndPointsInnerReferencesAtTheCopy) {
    dir.write("scenes/A.json", R"({"objects": [{"name": "Outside"},
      {"name": "Src", "components": [{"type": "Gadget", "count": 4, "target": "@Src/Kid", "buddy": "@Src/Kid#Gadget",
        "list": ["@Outside", "@Src"]}],
       "children": [{"name": "Kid", "components": [{"type": "Gadget"}]}]}]})");
    engine.loadFirstScene("A");
    auto* src = engine.find("Src");
    auto* copy = tb::Instantiate(src);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src);
    auto* g = copy->GetComponent<Gadget>();
    EXPECT_EQ(g->count, 4);
    // Src/Kid lies inside the cloned tree, so the copy must refer to its own Kid. The same goes
    // for the component reference below.
    EXPECT_EQ(g->target, copy->findChild("Kid"));
    EXPECT_EQ(g->buddy, copy->findChild("Kid")->GetComponent<Gadget>());
    // Outside is not part of the cloned tree, so the copy shares the reference with the original.
    // The second element names the cloned root itself and becomes the copy.
    EXPECT_EQ(g->list[0], engine.find("Outside"));
    EXPECT_EQ(g->list[1], copy);
}

TEST(Registry, OperationsAndFieldsByNameCheckTheirArguments) {
    // No fixture here, so the test registers the type itself and can run alone or in any order.
    tb::registerType<Gadget>(tb::TypeRegistry::get());
    tb::Engine engine;
    auto* g = engine.createObject("G")->AddComponent<Gadget>();
    auto& reg = tb::TypeRegistry::get();
    // invoke and setField return an empty string on success and the reason on failure. An
    // unexpected argument and an unknown name are both refused this way.
    EXPECT_EQ(reg.invoke(*g, "Ping"), "");
    EXPECT_EQ(g->pings, 1);
    EXPECT_NE(reg.invoke(*g, "Ping", tb::Value(3)), "");
    EXPECT_NE(reg.invoke(*g, "Pong"), "");
    EXPECT_EQ(reg.setField(*g, "speed", tb::Value(3)), "");
    EXPECT_FLOAT_EQ(g->speed, 3);
    // An int field takes a float only when it is a whole number: 1.5 is refused, 2.0 is stored as
    // 2.
    EXPECT_NE(reg.setField(*g, "count", tb::Value(1.5f)), "");
    EXPECT_EQ(reg.setField(*g, "count", tb::Value(2.0f)), "");
    EXPECT_EQ(g->count, 2);
    g->rates = {1, 2};
    // The last argument picks a list element, counted from 0, so index 1 of {1, 2} is 2. Index 5
    // is past the end: the result is empty and the reason goes to err.
    EXPECT_EQ(reg.getField(*g, "rates", 1)->toFloat(), 2.0f);
    std::string err;
    EXPECT_FALSE(reg.getField(*g, "rates", 5, &err));
    EXPECT_NE(err.find("out of range"), std::string::npos);
}

TEST(Registry, OperationArgumentsGoThroughTheCodecsOfFields) {
    tb::registerType<Gadget>(tb::TypeRegistry::get());
    tb::Engine engine;
    auto* g = engine.createObject("G")->AddComponent<Gadget>();
    auto* friendObject = engine.createObject("F");
    auto* other = friendObject->AddComponent<Gadget>();
    auto* plain = engine.createObject("Plain");
    auto& reg = tb::TypeRegistry::get();

    EXPECT_EQ(reg.invoke(*g, "SetShade", tb::Value(1)), "") << "an enumeration is passed as its number";
    EXPECT_EQ(g->shade, Shade::Dark);
    // A bad argument is refused with the words a field of that type uses.
    EXPECT_EQ(reg.invoke(*g, "SetShade", tb::Value("dark")), reg.setField(*g, "count", tb::Value("dark")));
    EXPECT_EQ(g->shade, Shade::Dark);

    // An object is passed where the member takes a Gadget pointer; the component is looked up on
    // that object, just as for a "@Y" reference in a scene.
    EXPECT_EQ(reg.invoke(*g, "MakeFriends", tb::Value(friendObject)), "") << "registered under its authored name";
    EXPECT_EQ(g->buddy, other);
    EXPECT_NE(reg.invoke(*g, "MakeFriends", tb::Value(plain)).find("has no Gadget component"), std::string::npos);
    // An empty value counts as a null reference and clears buddy; it is not treated as a missing
    // argument.
    EXPECT_EQ(reg.invoke(*g, "MakeFriends", tb::Value()), "");
    EXPECT_EQ(g->buddy, nullptr);
    EXPECT_NE(reg.invoke(*g, "Befriend", tb::Value(friendObject)), "") << "the member's own name is not registered";
}

TEST(Registry, ANameHoldsOneTypeAndRegisteringATypeAgainChangesNothing) {
    auto& reg = tb::TypeRegistry::get();
    tb::registerType<Gadget>(reg);
    // Remembered so that a second registration that appended its fields again would show up as a
    // larger count.
    const size_t fields = reg.find("Gadget")->fields.size();
    tb::registerType<Gadget>(reg);
    EXPECT_EQ(reg.find("Gadget")->fields.size(), fields);
    // Claiming a taken name for another type throws, and the check below shows that the name still
    // belongs to Gadget afterwards.
    EXPECT_THROW(reg.add("Gadget", typeid(Keeper)), std::logic_error);
    EXPECT_TRUE(reg.has("Gadget", typeid(Gadget)));
}

}  // namespace
