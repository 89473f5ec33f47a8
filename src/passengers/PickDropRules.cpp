// Authoring rules of pick-and-drop mode, checked by `townbus check-content`:
// - the crowd template holds at least seven members (N + 1 for the largest N), each a figure with
//   a rigid body, a collider, a path walker, its figure and drop-walk components and an animator
//   with every state the game plays on it;
// - every garage bus has its doors: an animator with "open" and "close", the front-door and
//   back-door paths with waypoints, the boarding and exit places with their zones, the door
//   camera, seated figures, and at least four drop positions, with the list of passengers who got
//   off left empty so the four take its first places;
// - every level has its stop (the crowd's place and one pick zone among its targets), and the HUD
//   a stopping place for the bus at every level's stop.
#include "passengers/PickDropRules.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/DrivingSceneRules.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "passengers/DropPassenger.hpp"
#include "passengers/PublicManager.hpp"
#include "passengers/passengerController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/LoadContext.hpp"

#include <fmt/format.h>

#include <functional>

namespace tb {
namespace {

// StartWalking in PublicManager draws N with Random::Range(4, 7), whose upper end is excluded, so
// N is at most 6. StarWalk then sends N + 1 figures, which is why the size checks below compare
// with kLargestN + 1, or 7. A wider draw there needs a larger number here.
constexpr int kLargestN = 6;
// Matches the 4 that PublicManager::StartWalking passes to ExitfromBus; nothing but this note ties
// the two numbers together.
constexpr int kGettingOff = 4;
// passengerController plays these by name. It builds the talk states as "talk" plus 1 or 2, so a
// search for "talk1" does not lead to the code that plays it.
constexpr const char* kFigureStates[] = {"listen", "talk1", "talk2", "walk", "cheer", "claphands"};
constexpr const char* kDoorStates[] = {"open", "close"};

// Visits the object itself first, then its children in order, each with its whole subtree. There
// is no early exit, so a callback that wants the first match has to remember that it has one.
void walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (Transform* c : o->transform().children()) walk(c->object(), f);
}

// Returns the first T met when the roots are walked in order, parents before children, or null
// when the scene has none.
template <class T>
T* findIn(const Scene& scene) {
    T* found = nullptr;
    for (SceneObject* r : scene.roots)
        walk(r, [&](SceneObject* o) {
            if (!found) found = o->GetComponent<T>();
        });
    return found;
}

// The tag and the trigger collider must sit on the same object, either the place or something
// below it. A tagged parent whose trigger is on an untagged child does not count, because
// OnTriggerEnter in passengerController compares the tag of the collider's own object.
bool hasZone(SceneObject* place, const char* tag) {
    bool found = false;
    walk(place, [&](SceneObject* o) {
        if (o->tag != tag) return;
        for (Collider* c : o->GetComponents<Collider>())
            if (c->isTrigger()) found = true;
    });
    return found;
}

std::string quoted(const SceneObject* o) { return "\"" + (o ? o->name : std::string("?")) + "\""; }

// Gathers problems instead of stopping at the first, so one run reports as much as it can. A check
// returns early only where the object that the later checks read is absent.
struct Checker {
    const ContentLibrary& lib;
    std::vector<ContentProblem>& out;

    void problem(const SceneObject* where, std::string reason) {
        out.push_back(driving_rules::problemAt(lib, where, std::move(reason)));
    }

    // `anim` must not be null; both callers test it first. `what` has to end in its verb, since
    // the message goes on with "no animator state": "crowd member "A" has" plus "walk" reads as
    // one sentence.
    void missingStates(const SceneObject* where, const Animator* anim, const char* const* names, size_t n,
                       const std::string& what) {
        for (size_t i = 0; i < n; ++i)
            if (!anim->hasState(names[i])) problem(where, fmt::format("{} no animator state \"{}\"", what, names[i]));
    }

    void crowd(PublicManager& manager) {
        SceneObject* at = manager.object();
        if (!manager.publicContainer) {
            problem(at, "the crowd manager has no crowd template (PublicManager.publicContainer)");
            return;
        }
        SceneObject* tmpl = manager.publicContainer->object();
        const auto& members = tmpl->transform().children();
        // Counts direct children, as OnThingsLoad does when it fills Allpublic. Six members are
        // one too few: a draw of N = 6 sends seven.
        if (int(members.size()) < kLargestN + 1)
            problem(tmpl,
                    fmt::format("the crowd {} has {} members; up to {} board at a stop", quoted(tmpl), members.size(),
                                kLargestN + 1));
        for (Transform* t : members) {
            SceneObject* m = t->object();
            const std::string who = fmt::format("crowd member {}", quoted(m));
            // StarWalk and getOff skip a missing Rigidbody without a word, so its absence would
            // show only as odd movement in the game.
            if (!m->GetComponent<Rigidbody>()) problem(m, who + " has no Rigidbody");
            if (m->GetComponents<Collider>().empty()) problem(m, who + " has no collider to reach the door zones with");
            // A member without a walker becomes a null entry in Allpublic. StarWalk still counts
            // that entry, so one figure fewer would board.
            if (!m->GetComponent<PathWalker>()) problem(m, who + " has no PathWalker");
            if (!m->GetComponent<passengerController>()) problem(m, who + " has no passengerController");
            // getOff enables this component as its hand-over from the path walk to the drop walk,
            // so it has to be off until then.
            if (!m->GetComponent<DropPassenger>()) problem(m, who + " has no DropPassenger");
            else if (m->GetComponent<DropPassenger>()->enabled())
                problem(m, who + ": its DropPassenger must start disabled; it walks once the figure is off the bus");
            if (const auto* anim = m->GetComponent<Animator>())
                missingStates(m, anim, kFigureStates, std::size(kFigureStates), who + " has");
            else problem(m, who + " has no Animator");
        }
    }

    // A missing path is reported on the bus, which holds the empty field, and a path without
    // waypoints on the path's own object.
    void path(SceneObject* bus, const PathContainer* p, const char* field) {
        if (!p) problem(bus, fmt::format("the doors of bus {} have no path in busDoors.{}", quoted(bus), field));
        else if (p->waypointCount() == 0)
            problem(p->object(),
                    fmt::format("the path {} (busDoors.{} of bus {}) has no waypoints", quoted(p->object()), field,
                                quoted(bus)));
    }

    // Everything about the doors is read from busDoors, so a bus without it gets that one problem
    // and no others from here. Past that point the checks are independent and their problems add
    // up.
    void bus(SceneObject* b) {
        auto* doors = b->GetComponent<busDoors>();
        const std::string name = fmt::format("bus {}", quoted(b));
        if (!doors) {
            problem(b, name + " has no doors (busDoors)");
            return;
        }
        if (const auto* anim = b->GetComponent<Animator>())
            missingStates(b, anim, kDoorStates, std::size(kDoorStates), "the doors of " + name + " have");
        else problem(b, fmt::format("the doors of {} have no Animator (clips \"open\" and \"close\")", name));
        // SetPassengerPathforBus picks one of these two at random for each figure, so a bus needs
        // both even if one alone looks enough in a test drive.
        path(b, doors->path_forRightside, "path_forRightside");
        path(b, doors->path_forBackDoorRight, "path_forBackDoorRight");
        // The null test must come first, because hasZone walks the place it is given.
        if (!doors->Enterpeople) problem(b, name + ": busDoors.Enterpeople (the boarding place) is empty");
        else if (!hasZone(doors->Enterpeople, "enterbus"))
            problem(doors->Enterpeople, name + ": the boarding place holds no trigger zone tagged \"enterbus\"");
        if (!doors->Exitpeople) problem(b, name + ": busDoors.Exitpeople (the exit place) is empty");
        else if (!hasZone(doors->Exitpeople, "exitbus"))
            problem(doors->Exitpeople, name + ": the exit place holds no trigger zone tagged \"exitbus\"");
        if (!doors->Buscam) problem(b, name + ": busDoors.Buscam (the door camera) is empty");
        // Counts slots, empty ones included; the loop below names the empty ones. Seven slots with
        // two left empty pass here and give two problems there.
        if (int(doors->Sittingpeoples.size()) < kLargestN + 1)
            problem(b,
                    fmt::format("{} seats {} figures behind its windows; up to {} board", name,
                                doors->Sittingpeoples.size(), kLargestN + 1));
        for (size_t i = 0; i < doors->Sittingpeoples.size(); ++i)
            if (!doors->Sittingpeoples[i]) problem(b, fmt::format("{}: busDoors.Sittingpeoples[{}] is empty", name, i));
        auto* trigger = b->GetComponent<BusTrigger>();
        if (!trigger) return;  // the driving-scene rules name a bus without its trigger
        int drops = 0;
        // Only filled entries count, each adding 1: six entries with three empty make 3, which is
        // below the four needed.
        for (SceneObject* d : trigger->DropPoint) drops += d != nullptr;
        if (drops < kGettingOff)
            problem(b,
                    fmt::format("{} has {} drop positions (BusTrigger.DropPoint); {} get off at the drop point", name,
                                drops, kGettingOff));
        // getOff appends each figure to this list. With one entry already there, the four would
        // land at indexes 1 to 4 instead of 0 to 3.
        if (!trigger->characterlistl.empty())
            problem(b,
                    fmt::format(
                        "{}: BusTrigger.characterlistl must start empty; the {} who get off take its first {} places",
                        name, kGettingOff, kGettingOff));
    }

    // `index` is the level's zero-based position under the level manager's object. `hud` may be
    // null, and then the stopping place is not checked.
    void level(int index, SceneObject* lv, const ParkingUI* hud) {
        auto* l = lv->GetComponent<Level>();
        if (!l) return;  // the driving-scene rules name it
        const std::string name = fmt::format("pick-and-drop level {} ({})", index, quoted(lv));
        if (!l->PublicpickStop) problem(lv, name + " has no stop for the crowd (Level.PublicpickStop)");
        int stops = 0;
        // Empty entries and checkpoints with other tags are passed over. Both no stop and two
        // stops are problems.
        for (SceneObject* cp : l->Checkpoints)
            if (cp && cp->tag == "pickpoint") ++stops;
        if (stops != 1)
            problem(lv,
                    fmt::format("{} has {} bus stops (\"pickpoint\" zones) among its checkpoints; it needs one", name,
                                stops));
        // The size is tested before the entry is read. With three entries, level 3 is reported
        // because 3 >= 3, and the problem is placed on the HUD, where the list is edited.
        if (hud && (index >= int(hud->BusStandPos.size()) || !hud->BusStandPos[size_t(index)]))
            problem(hud->object(), fmt::format("ParkingUI.BusStandPos has no stopping place for {}", name));
    }

    // Finds the driving scene, its manager and the pick-and-drop root in turn, and ends quietly if
    // one is missing. Only then do the buses, the crowd and the levels get checked.
    void run(Engine& engine) {
        const Scene* driving = nullptr;
        // The loop does not stop at a match, so if two scenes had this name the last would be
        // used.
        for (auto& s : engine.scratchScenes())
            if (s->name == "1") driving = s.get();
        if (!driving) return;
        auto* manager = findIn<GamePlayManager>(*driving);
        if (!manager || !manager->Pick_DropMode) return;  // the driving-scene rules say so
        SceneObject* root = manager->Pick_DropMode;
        PublicManager* crowdManager = nullptr;
        SceneObject* levels = nullptr;
        // One walk finds both, keeping the first of each. LevelManager is looked up by a string,
        // so the compiler will not notice if the type is renamed.
        walk(root, [&](SceneObject* o) {
            if (!crowdManager) crowdManager = o->GetComponent<PublicManager>();
            if (!levels && o->getComponentByTypeName("LevelManager")) levels = o;
        });
        // A scene without pick-and-drop levels asks nothing of crowds and doors.
        if (!levels) return;
        // Buses are checked whether or not a crowd manager was found, so a missing manager does
        // not hide door problems.
        for (SceneObject* b : manager->AllVehicles)
            if (b) bus(b);
        if (!crowdManager) problem(root, "pick-and-drop mode has no crowd manager (PublicManager)");
        else crowd(*crowdManager);
        const ParkingUI* hud = findIn<ParkingUI>(*driving);
        const auto& kids = levels->transform().children();
        for (size_t i = 0; i < kids.size(); ++i) level(int(i), kids[i]->object(), hud);
    }
};

}  // namespace

void addPickDropRules() {
    addContentRule("pick and drop", [](Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
        Checker{lib, out}.run(engine);
    });
}

}  // namespace tb
