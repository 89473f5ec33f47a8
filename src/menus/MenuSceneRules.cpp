/*
 * Checks a built menu scene against the counts, links and object shapes listed here, and reports
 * each breach as a ContentProblem instead of stopping at the first. addMenuRules hooks in two
 * rules: checkMenuScene, tied to the menu scene's name, and a content rule that asks only whether
 * that scene has a controller. checkMenuScene makes a Checker for one scene, whose run() picks the
 * first MainMenuController and takes it through the checks in turn. They share the caller's
 * problem list and only read the scene. A wrong count does not end a check: the entries that are
 * there are still looked at.
 */
#include "menus/MenuSceneRules.hpp"

#include "gameplay/TimeDisplay.hpp"
#include "menus/BusSelection.hpp"
#include "menus/LoadingGame.hpp"
#include "menus/MainMenuController.hpp"
#include "menus/Mode_Level.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/ContentPlaces.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace menu_rules {

using namespace tb;

namespace {

// Serves as the key of the scene rule, as the name looked for among the scratch scenes and as the
// stem of the reported file path, so the three stay in step.
const char* const kMenuScene = "MainMenu";

// Depth first, each object before its children. The object must not be null, and f runs before the
// children are read.
void walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (Transform* c : o->transform().children()) walk(c->object(), f);
}

// The order is that of the roots, then parent before child, so front() of the result is the first
// match from the top of the scene. An object with several T adds each of them.
template <class T>
std::vector<T*> all(const Scene& scene) {
    std::vector<T*> out;
    for (SceneObject* r : scene.roots)
        walk(r, [&](SceneObject* o) {
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        });
    return out;
}

// The index counts from 0 while the messages count from 1: childAt(b, 1) is the "child 2" of a
// message. A null object gives null, so calls can be nested without a test between them.
SceneObject* childAt(SceneObject* o, size_t i) {
    Transform* c = o ? o->transform().child(i) : nullptr;
    return c ? c->object() : nullptr;
}

// Null is allowed because messages also name empty slots, such as a null entry of
// TimeDisplay.AllButtons.
std::string quoted(const SceneObject* o) { return o ? "\"" + o->path() + "\"" : std::string("(none)"); }

// Holds references to the scene and the problem list, so it must not outlive the call that made
// it.
struct Checker {
    const Scene& scene;
    ContentPlaces places;
    std::vector<ContentProblem>& out;

    // The component is null and the field empty when the fault lies with the object as a whole.
    // For a list entry the field carries the index after a slash, such as "AllLevels/3".
    void problem(const SceneObject* o, const Component* c, const std::string& field, std::string reason) {
        out.push_back(places.at(o, c, field, std::move(reason)));
    }

    void run() {
        // A scene under the menu's name without a controller is a stand-in (tests build those);
        // check-content asks for the controller separately.
        auto menus = all<MainMenuController>(scene);
        if (menus.empty()) return;
        // Several controllers are one problem, yet the checks go on with the first, so its own
        // faults show up in the same pass.
        if (menus.size() > 1)
            out.push_back(
                {places.file(), "", fmt::format("the menu needs one MainMenuController, found {}", menus.size())});
        MainMenuController& m = *menus.front();
        levelButtons(m);
        modeButtons(m);
        timeDisplay(m);
        garage();
        screens(m);
    }

    void levelButtons(MainMenuController& m) {
        SceneObject* self = m.object();
        // The loop below runs over the real size, not the expected one, so a short or long list is
        // reported here and still walked within its bounds.
        if (int(m.AllLevels.size()) != Playerprefz::kLevelsPerMode) {
            problem(self, &m, "AllLevels",
                    fmt::format("MainMenuController.AllLevels holds {} level buttons; the menu has {}",
                                m.AllLevels.size(), Playerprefz::kLevelsPerMode));
        }
        SceneObject* parent = nullptr;
        // Used twice: a failed insert reveals a button listed twice, and after the loop the set
        // tells listed buttons from strays under the parent.
        std::set<SceneObject*> buttons;
        for (size_t i = 0; i < m.AllLevels.size(); ++i) {
            SceneObject* b = m.AllLevels[i];
            const std::string f = fmt::format("AllLevels/{}", i);
            // An empty entry is reported and skipped, since everything below dereferences the
            // button. A duplicate is not skipped, so its other faults are reported once for each
            // listing.
            if (!b) {
                problem(self, &m, f, fmt::format("MainMenuController.AllLevels[{}] is empty", i));
                continue;
            }
            if (!buttons.insert(b).second)
                problem(self, &m, f, fmt::format("level button {} is listed twice", quoted(b)));
            // The first entry sets the parent that the later ones are compared with.
            if (i == 0) parent = b->parent();
            else if (b->parent() != parent)
                problem(b, nullptr, "",
                        fmt::format("level button {} is not under {} with level button 1: all ten share one parent",
                                    quoted(b), quoted(parent)));
            if (!b->GetComponent<Image>())
                problem(b, nullptr, "", fmt::format("level button {} has no Image", quoted(b)));
            if (!b->GetComponent<Button>())
                problem(b, nullptr, "", fmt::format("level button {} has no Button", quoted(b)));
            // Counted rather than fetched, so that a second Animator is a fault as much as a
            // missing one.
            if (b->GetComponents<Animator>().size() != 1)
                problem(b, nullptr, "", fmt::format("level button {} needs exactly one Animator", quoted(b)));
            SceneObject* label = childAt(b, 1);
            if (!label || !label->GetComponent<Text>())
                problem(b, nullptr, "",
                        fmt::format("level button {} has no time label (a Text in its child 2)", quoted(b)));
            if (!childAt(b, 2))
                problem(b, nullptr, "", fmt::format("level button {} has no selection frame (its child 3)", quoted(b)));
            // Counts the Mode_Level components with ActiveForLevel set, on the button itself or
            // anywhere below it; those without the flag are ignored. LevelNo counts from 0 and the
            // message from 1: at index 4 a LevelNo of 6 is reported as showing level 7, not 5.
            int numbered = 0;
            walk(b, [&](SceneObject* o) {
                for (Mode_Level* ml : o->GetComponents<Mode_Level>())
                    if (ml->ActiveForLevel) {
                        ++numbered;
                        if (ml->LevelNo != int(i))
                            problem(o, ml, "LevelNo",
                                    fmt::format("level button {} shows the number of level {}, not {}", quoted(b),
                                                ml->LevelNo + 1, i + 1));
                        if (!ml->txt_lvlno) problem(o, ml, "txt_lvlno", "a level number needs its label txt_lvlno");
                    }
            });
            if (numbered != 1)
                problem(
                    b, nullptr, "",
                    fmt::format("level button {} needs one level number (Mode_Level), found {}", quoted(b), numbered));
        }
        // The other direction of the parent test: the loop looked for listed buttons outside the
        // parent, this looks for direct children of the parent that are not listed.
        if (parent)
            for (Transform* c : parent->transform().children())
                if (!buttons.count(c->object()))
                    problem(
                        c->object(), nullptr, "",
                        fmt::format("{} sits among the level buttons but is not one of MainMenuController.AllLevels",
                                    quoted(c->object())));
    }

    // A button's place in the list is its mode number. Index 2 must carry ModeNo::Race; with truck
    // there, the message says that it carries mode 4 and that as button 3 it carries mode 2.
    void modeButtons(MainMenuController& m) {
        SceneObject* self = m.object();
        if (int(m.modeBtns.size()) != kModeButtons)
            problem(self, &m, "modeBtns",
                    fmt::format("MainMenuController.modeBtns holds {} mode buttons; the menu has {}", m.modeBtns.size(),
                                kModeButtons));
        for (size_t i = 0; i < m.modeBtns.size(); ++i) {
            Button* b = m.modeBtns[i];
            if (!b) {
                problem(self, &m, fmt::format("modeBtns/{}", i),
                        fmt::format("MainMenuController.modeBtns[{}] is empty", i));
                continue;
            }
            SceneObject* o = b->object();
            auto* ml = o->GetComponent<Mode_Level>();
            if (!ml) problem(o, nullptr, "", fmt::format("mode button {} has no Mode_Level", quoted(o)));
            else if (int(ml->currentMode) != int(i))
                problem(o, ml, "currentMode",
                        fmt::format("mode button {} carries mode {}; as button {} it carries mode {}", quoted(o),
                                    int(ml->currentMode), i + 1, i));
            auto* anim = o->GetComponent<Animator>();
            // The null test comes first, so hasState is asked only of an Animator that exists. A
            // missing Animator and a missing state give the same problem.
            if (!anim || !anim->hasState("selected") || !anim->hasState("unselected"))
                problem(o, nullptr, "",
                        fmt::format("mode button {} needs an Animator with the states \"selected\" and \"unselected\"",
                                    quoted(o)));
            if (!o->GetComponent<Image>())
                problem(o, nullptr, "", fmt::format("mode button {} has no Image", quoted(o)));
            // Testing the third child covers both markers, because an object with a third child
            // also has a second.
            if (!childAt(o, 0) || !childAt(o, 0)->GetComponent<Text>() || !childAt(o, 2))
                problem(o, nullptr, "",
                        fmt::format("mode button {} needs a label (child 1) and its two markers (children 2 and 3)",
                                    quoted(o)));
        }
    }

    // Only the first TimeDisplay is checked. With none there is nothing to compare, so the problem
    // is placed on the controller's object and the check ends.
    void timeDisplay(MainMenuController& m) {
        auto displays = all<TimeDisplay>(scene);
        if (displays.empty()) {
            problem(m.object(), nullptr, "",
                    "the menu has no level-time display (TimeDisplay); the parking and pick-and-drop lists need it");
            return;
        }
        TimeDisplay& t = *displays.front();
        SceneObject* o = t.object();
        // Here AllLevels holds the Text labels and AllButtons the buttons, whereas the
        // controller's AllLevels holds the buttons. The two lists run in parallel, one entry per
        // level.
        if (int(t.AllLevels.size()) != Playerprefz::kLevelsPerMode)
            problem(o, &t, "AllLevels",
                    fmt::format("TimeDisplay.AllLevels holds {} time labels; the menu has {} levels",
                                t.AllLevels.size(), Playerprefz::kLevelsPerMode));
        if (int(t.AllButtons.size()) != Playerprefz::kLevelsPerMode)
            problem(o, &t, "AllButtons",
                    fmt::format("TimeDisplay.AllButtons holds {} buttons; the menu has {} levels", t.AllButtons.size(),
                                Playerprefz::kLevelsPerMode));
        for (size_t i = 0; i < t.AllButtons.size(); ++i) {
            SceneObject* b = t.AllButtons[i];
            // Two null entries count as equal and pass; levelButtons has already reported the
            // empty slot in the controller's list.
            if (i < m.AllLevels.size() && b != m.AllLevels[i])
                problem(o, &t, fmt::format("AllButtons/{}", i),
                        fmt::format("TimeDisplay.AllButtons[{}] is {}, but level button {} is {}", i, quoted(b), i + 1,
                                    quoted(m.AllLevels[i])));
            // Each list is guarded by its own size, since the counts tested above may differ.
            // Without a button the label's place cannot be tested, only that the label is set.
            if (i < t.AllLevels.size()) {
                Text* label = t.AllLevels[i];
                if (!label)
                    problem(o, &t, fmt::format("AllLevels/{}", i),
                            fmt::format("TimeDisplay.AllLevels[{}] is empty", i));
                else if (b && !label->object()->transform().isChildOf(&b->transform()))
                    problem(o, &t, fmt::format("AllLevels/{}", i),
                            fmt::format("the time label of level {} is not on its button {}", i + 1, quoted(b)));
            }
        }
    }

    void garage() {
        // Each BusSelection is checked by itself, and a scene with none passes.
        for (BusSelection* g : all<BusSelection>(scene)) {
            SceneObject* o = g->object();
            // The tables are parallel, one entry per bus, and the names double as the field
            // reported. Each is measured separately, so the message names the one that is off.
            const std::pair<const char*, size_t> tables[] = {
                {"_guns", g->_guns.size()},       {"_description", g->_description.size()},
                {"powerVal", g->powerVal.size()}, {"damageVal", g->damageVal.size()},
                {"rangeVal", g->rangeVal.size()}, {"gripVal", g->gripVal.size()},
                {"islocked", g->islocked.size()}, {"Gunprice", g->Gunprice.size()},
            };
            for (const auto& [field, n] : tables)
                if (int(n) != Playerprefz::kGarageBuses)
                    problem(o, g, field,
                            fmt::format("BusSelection.{} holds {} entries; the garage has {} buses", field, n,
                                        Playerprefz::kGarageBuses));
            for (size_t i = 0; i < g->_guns.size(); ++i)
                if (!g->_guns[i])
                    problem(o, g, fmt::format("_guns/{}", i), fmt::format("BusSelection._guns[{}] is empty", i));
            // Pointers, so that the values are read in place and not copied.
            const std::pair<const char*, const std::vector<float>*> gauges[] = {{"powerVal", &g->powerVal},
                                                                                {"damageVal", &g->damageVal},
                                                                                {"rangeVal", &g->rangeVal},
                                                                                {"gripVal", &g->gripVal}};
            for (const auto& [field, v] : gauges)
                for (size_t i = 0; i < v->size(); ++i)
                    if (!((*v)[i] >= 0.0f && (*v)[i] <= 1.0f))
                        problem(o, g, fmt::format("{}/{}", field, i),
                                fmt::format("a gauge fills from 0 to 1, not {}", (*v)[i]));
            // A price of zero passes.
            for (size_t i = 0; i < g->Gunprice.size(); ++i)
                if (g->Gunprice[i] < 0) problem(o, g, fmt::format("Gunprice/{}", i), "a price is not negative");
        }
    }

    void screens(MainMenuController& m) {
        SceneObject* self = m.object();
        // The shape tests let a null pointer through; the table further down reports the empty
        // field, so a missing bar gives one problem and not two.
        if (m.BottomBar && (m.BottomBar->transform().childCount() < 3 || !m.BottomBar->GetComponent<Animator>()))
            problem(m.BottomBar, nullptr, "", "the bottom bar needs three children and an Animator");
        if (m.panel_Level_Mode && m.panel_Level_Mode->transform().childCount() < 3)
            problem(m.panel_Level_Mode, nullptr, "",
                    "the mode screen needs its mode list (child 1) and its level area (child 3)");
        if (m.BTN_backHome &&
            !(childAt(m.BTN_backHome->object(), 1) && childAt(m.BTN_backHome->object(), 1)->GetComponent<Image>()))
            problem(m.BTN_backHome->object(), nullptr, "", "the back button shows its icon on an Image in its child 2");
        // An unset field and an object without a LoadingGame are reported alike, both on the
        // controller's field.
        if (!m.loadinggame || !m.loadinggame->GetComponent<LoadingGame>())
            problem(self, &m, "loadinggame", "MainMenuController.loadinggame needs an object with a LoadingGame");
        const std::pair<const char*, SceneObject*> needed[] = {
            {"panel_MainMenu", m.panel_MainMenu},
            {"panel_Level_Mode", m.panel_Level_Mode},
            {"panel_LevelSelection", m.panel_LevelSelection},
            {"panel_Gdpr", m.panel_Gdpr},
            {"BottomBar", m.BottomBar},
        };
        for (const auto& [field, o] : needed)
            if (!o) problem(self, &m, field, fmt::format("MainMenuController.{} is empty", field));
        if (!m.BTN_Next) problem(self, &m, "BTN_Next", "MainMenuController.BTN_Next is empty");
        if (!m.BTN_backHome) problem(self, &m, "BTN_backHome", "MainMenuController.BTN_backHome is empty");
    }
};

}  // namespace

void checkMenuScene(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    // The Checker is a temporary that lasts for this statement only. Problems are appended, so
    // what the caller's list already holds stays.
    Checker{scene, ContentPlaces(lib, scene.name), out}.run();
}

void addMenuRules() {
    addSceneRule(kMenuScene, checkMenuScene);
    // Fills the gap that run() leaves when it returns quietly on a scene without a controller. The
    // JSON pointer stays empty, as there is no component to point at. If no scratch scene bears
    // the menu's name, nothing is reported.
    addContentRule("menu scene", [](Engine& engine, const ContentLibrary&, std::vector<ContentProblem>& out) {
        for (const auto& s : engine.scratchScenes())
            if (s->name == kMenuScene && all<MainMenuController>(*s).empty())
                out.push_back(
                    {std::string("scenes/") + kMenuScene + ".json", "", "the menu needs a MainMenuController"});
    });
}

}  // namespace menu_rules
