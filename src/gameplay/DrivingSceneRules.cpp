/*
 * Checks the built driving scene, together with the town scene, against what the levels need and
 * adds a ContentProblem for what it finds wrong. checkDrivingScene runs a Checker, which finds
 * both scenes and the manager, then goes through buses, fuel rates, lamps and mode roots. A mode
 * root leads to its level set and levels, and a level whose targets are sound goes on to reveal
 * order, clear runs, route and swept path. Checks share one output list and carry on where they
 * can. Components are mostly looked up by type name, and solid colliders become flat rectangles
 * with a height band, so blocking is a 2D overlap test.
 */
#include "gameplay/DrivingSceneRules.hpp"

#include "gameplay/LevelRoute.hpp"
#include "persistence/Playerprefz.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/ContentPlaces.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace tb::driving_rules {

namespace {

// Scenes are matched by these exact names, and the driving scene's name also tells ContentPlaces
// which scene the problems belong to.
const char* const kDrivingScene = "1";
const char* const kTownScene = "2";

// ---- reading the built scene through the registry

Component* componentOf(SceneObject* o, std::string_view type) {
    if (!o) return nullptr;
    // The first match in component order wins. The pointer is borrowed from the object, so it is
    // good only while the built scene lives.
    for (auto& c : o->components())
        if (isInstanceOf(*c, type)) return c.get();
    return nullptr;
}

// Visits a parent before its children, in child order. It makes no test for active objects, which
// matters because mode roots and levels are expected to be inactive here. The object passed in
// must not be null.
void walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (Transform* c : o->transform().children()) walk(c->object(), f);
}

// Returns the first match in root order, parents first. The walk cannot be cut short, so the null
// test inside is what keeps a later match from replacing an earlier one.
Component* findComponent(const Scene& scene, std::string_view type) {
    Component* found = nullptr;
    for (SceneObject* r : scene.roots)
        walk(r, [&](SceneObject* o) {
            if (!found) found = componentOf(o, type);
        });
    return found;
}

// Unlike findComponent this keeps every match, including several on one object, in the same
// parent-first order.
std::vector<Component*> findComponents(const Scene& scene, std::string_view type) {
    std::vector<Component*> out;
    for (SceneObject* r : scene.roots)
        walk(r, [&](SceneObject* o) {
            for (auto& c : o->components())
                if (isInstanceOf(*c, type)) out.push_back(c.get());
        });
    return out;
}

// Elements of an array field (-1: the field does not exist or is not an array).
int arraySize(const Component& c, std::string_view field) {
    // Callers count on -1 being below zero: a loop up to it does not run, a comparison with the
    // wanted count fails, and messages clamp it so that they print 0.
    const TypeInfo* t = TypeRegistry::get().typeOf(c);
    const FieldInfo* f = t ? TypeRegistry::get().findField(*t, field) : nullptr;
    return f && f->size ? f->size(c) : -1;
}

// Null covers a field that cannot be read as well as an empty slot, so callers report both as
// empty.
SceneObject* objectField(const Component& c, std::string_view field, int index = -1) {
    auto v = TypeRegistry::get().getField(c, field, index);
    return v ? v->toObject() : nullptr;
}

// An empty result means there is no readable number; fuelRates treats that like a bad rate.
std::optional<float> numberField(const Component& c, std::string_view field, int index = -1) {
    auto v = TypeRegistry::get().getField(c, field, index);
    return v ? v->toFloat() : std::nullopt;
}

std::string quoted(const SceneObject* o) { return o ? "\"" + o->path() + "\"" : std::string("(none)"); }

// Dropping the height makes later lengths and dot products purely horizontal, so a raised marker
// does not seem farther away than it is on the map. The object must not be null.
Vec3 ground(const SceneObject* o) {
    Vec3 p = o->transform().position();
    return {p.x, 0.0f, p.z};
}

// ---- geometry

bool overlaps2d(const Vec2 ca, const Vec2 aa[2], const Vec2 ha, const Vec2 cb, const Vec2 ab[2], const Vec2 hb) {
    // A separating axis test: two rectangles are apart exactly when their projections are apart on
    // one of their four side directions. The axes must be unit length, since the half sizes are
    // projected through them.
    const Vec2 d = cb - ca;
    const Vec2 axes[4] = {aa[0], aa[1], ab[0], ab[1]};
    for (const Vec2& ax : axes) {
        const float ra = ha.x * std::abs(glm::dot(aa[0], ax)) + ha.y * std::abs(glm::dot(aa[1], ax));
        const float rb = hb.x * std::abs(glm::dot(ab[0], ax)) + hb.y * std::abs(glm::dot(ab[1], ax));
        // With half sizes 1 and 2 along an axis, centres 3.5 apart give 3.5 > 3 and the rectangles
        // are clear. At exactly 3 they touch, which counts as an overlap.
        if (std::abs(glm::dot(d, ax)) > ra + rb) return false;
    }
    return true;
}

// Reduces a collider to a rectangle on the ground plane plus a bottom and top height. Round shapes
// are taken as the box around them, so the result can be larger than the shape but does not cut it
// short.
Obstacle footprint(const Collider& c) {
    const Transform& t = c.object()->transform();
    // A mirrored object has a negative scale, which would make the half sizes negative and spoil
    // the overlap sums. The centre offset further down uses the signed scale instead, because
    // mirroring really does move it to the other side.
    const Vec3 scale = glm::abs(t.lossyScale());
    const Quat rot = t.rotation();
    // A shape the switch does not handle keeps this size: a cube one unit wide before scaling.
    Vec3 half{0.5f, 0.5f, 0.5f};
    switch (c.shape()) {
        case ColliderShape::Box: half = static_cast<const BoxCollider&>(c).size() * 0.5f; break;
        case ColliderShape::Sphere: half = Vec3(static_cast<const SphereCollider&>(c).radius()); break;
        case ColliderShape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            half = Vec3(cap.radius());
            // Clamping keeps the direction a valid index. The larger value is used because a
            // capsule cannot be shorter than its own ball: radius 0.5 and height 2 give 1.0 along
            // the axis, while height 0.6 gives 0.5 rather than 0.3.
            half[std::clamp(cap.direction(), 0, 2)] = std::max(cap.radius(), cap.height() * 0.5f);
            break;
        }
    }
    half *= scale;
    // The offset is scaled first and rotated second, since it is given in the object's own space.
    const Vec3 centre = t.position() + rot * (c.center() * t.lossyScale());
    Obstacle o;
    o.object = c.object();
    o.centre = {centre.x, centre.z};
    const Vec3 ax = rot * Vec3(1, 0, 0), ay = rot * Vec3(0, 1, 0), az = rot * Vec3(0, 0, 1);
    // Height band from the box's corners.
    const float spanY = std::abs(ax.y) * half.x + std::abs(ay.y) * half.y + std::abs(az.y) * half.z;
    o.bottom = centre.y - spanY;
    o.top = centre.y + spanY;
    // The limit allows a tilt of about 2.5 degrees, and the absolute value lets an upside-down
    // object count as upright. Within it the x and z axes are nearly level, so flattening and
    // normalizing them cannot divide by zero.
    if (std::abs(ay.y) > 0.999f) {
        // Upright: an oriented rectangle.
        o.axis[0] = glm::normalize(Vec2(ax.x, ax.z));
        o.axis[1] = glm::normalize(Vec2(az.x, az.z));
        o.half = {half.x, half.z};
    } else {
        // Tilted: the rectangle that holds its outline.
        o.half = {std::abs(ax.x) * half.x + std::abs(ay.x) * half.y + std::abs(az.x) * half.z,
                  std::abs(ax.z) * half.x + std::abs(ay.z) * half.y + std::abs(az.z) * half.z};
    }
    return o;
}

}  // namespace

// Gathers the solid colliders that stay where the scene puts them. Triggers, disabled colliders
// and whatever belongs to a Rigidbody are left out. No test is made for inactive objects, as the
// level being checked is itself expected to be inactive.
std::vector<Obstacle> staticObstacles(const std::vector<SceneObject*>& roots, const std::vector<SceneObject*>& skip) {
    std::vector<Obstacle> out;
    std::function<void(SceneObject*, bool)> visit = [&](SceneObject* o, bool onBody) {
        // Returning here drops the whole subtree, not just the listed object.
        if (std::find(skip.begin(), skip.end(), o) != skip.end()) return;
        // The flag is passed down by value, so a body's descendants count as part of it while its
        // siblings are unaffected.
        onBody = onBody || o->GetComponent<Rigidbody>() != nullptr;
        if (!onBody)
            for (Collider* c : o->GetComponents<Collider>())
                if (!c->isTrigger() && c->enabled()) out.push_back(footprint(*c));
        for (Transform* ch : o->transform().children()) visit(ch->object(), onBody);
    };
    for (SceneObject* r : roots) visit(r, false);
    return out;
}

// Lays a rectangle along the run from one point to the other, halfWidth to each side, and returns
// the obstacles it touches. The results point into the obstacles vector, which must outlive them
// and stay unchanged.
std::vector<const Obstacle*> blockers(const std::vector<Obstacle>& obstacles, Vec3 from, Vec3 to, float extraAtEnd,
                                      float halfWidth) {
    std::vector<const Obstacle*> out;
    Vec2 a{from.x, from.z}, b{to.x, to.z};
    Vec2 d = b - a;
    const float len = glm::length(d);
    // Points this close together give no usable direction, and the division below would blow up.
    // Such a run has no blockers, even when extraAtEnd is set.
    if (len < 1e-3f) return out;
    d /= len;
    const Vec2 n{-d.y, d.x};
    const Vec2 axes[2] = {d, n};
    // The extra length is added only at the far end, so the centre moves forward by half of it. A
    // 20 m run with 5 m extra gets its centre 12.5 m from the start and a half length of 12.5.
    const Vec2 centre = a + d * ((len + extraAtEnd) * 0.5f);
    const Vec2 half{(len + extraAtEnd) * 0.5f, halfWidth};
    for (const Obstacle& o : obstacles) {
        // Obstacles wholly below or wholly above the band are passed over; one that just touches
        // its edge still counts.
        if (o.top < kRunBottom || o.bottom > kRunTop) continue;
        if (overlaps2d(centre, axes, half, o.centre, o.axis, o.half)) out.push_back(&o);
    }
    return out;
}

// Sweeps a wide strip along the route in two passes: first each leg, then a short cut across each
// real turn. Each hit carries the stretch where it was found and points into the obstacles vector,
// so that vector must outlive the result.
std::vector<InThePath> inSweptPath(const std::vector<Obstacle>& obstacles, const std::vector<Vec3>& route) {
    std::vector<InThePath> out;
    if (route.size() < 2) return out;
    auto flat = [](Vec3 p) { return Vec3(p.x, 0.0f, p.z); };
    // Distances along the route, and the point at a distance.
    std::vector<float> along{0.0f};
    // along[k] is the distance driven at route[k]. A route through (0,0), (30,0) and (30,40) gives
    // 0, 30 and 70.
    for (size_t k = 1; k < route.size(); ++k)
        along.push_back(along.back() + glm::length(flat(route[k]) - flat(route[k - 1])));
    // Takes the first leg that reaches the distance and interpolates on it. With distances 0, 30
    // and 70, d = 50 falls on the second leg at t = 20/40, half way. The last leg also takes
    // anything beyond the end, clamped to its end point.
    auto pointAt = [&](float d) {
        for (size_t k = 1; k < route.size(); ++k)
            if (d <= along[k] || k + 1 == route.size()) {
                const float len = along[k] - along[k - 1];
                const float t = len > 1e-4f ? std::clamp((d - along[k - 1]) / len, 0.0f, 1.0f) : 0.0f;
                return flat(route[k - 1]) + (flat(route[k]) - flat(route[k - 1])) * t;
            }
        return flat(route.back());
    };
    // The sweep stops kBayMouth short of the final point, so what stands around the last stretch
    // is not reported. On a route shorter than that, end is 0 and nothing is swept.
    const float end = std::max(0.0f, along.back() - kBayMouth);
    // An obstacle is reported once, with the first stretch that hit it. Legs are swept before
    // corners, so a leg takes precedence over a corner cut.
    std::set<const Obstacle*> seen;
    auto sweep = [&](float d0, float d1) {
        d0 = std::clamp(d0, 0.0f, end);
        d1 = std::clamp(d1, 0.0f, end);
        // Clamping can fold a stretch near the end down to nothing.
        if (d1 - d0 < 1e-3f) return;
        const Vec3 a = pointAt(d0), b = pointAt(d1);
        for (const Obstacle* o : blockers(obstacles, a, b, 0.0f, kSweptHalfWidth))
            if (seen.insert(o).second) out.push_back({o, a, b});
    };
    for (size_t k = 1; k < route.size(); ++k) sweep(along[k - 1], along[k]);
    // Only inner points can be corners, so the first and last are left out.
    for (size_t k = 1; k + 1 < route.size(); ++k) {
        const Vec3 in = flat(route[k]) - flat(route[k - 1]), on = flat(route[k + 1]) - flat(route[k]);
        // Normalizing a leg of no length would give an undefined direction.
        if (glm::length(in) < 1e-3f || glm::length(on) < 1e-3f) continue;
        const float turn =
            glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(on)), -1.0f, 1.0f)));
        // The chord runs from kCornerCut before the corner to kCornerCut after it, across the
        // inside of the bend, where neither leg's strip may reach. The angle is the change of
        // heading: 0 is straight on and 90 a square turn. Its cosine is clamped because rounding
        // past 1 would make acos return NaN.
        if (turn >= kTurnDegrees) sweep(along[k] - kCornerCut, along[k] + kCornerCut);
    }
    return out;
}

namespace {

// Holds the state of one run. The engine, the library and the output list are references and must
// outlive it. The initializer of places reads lib, so lib has to stay declared before it.
struct Checker {
    Engine& engine;
    const ContentLibrary& lib;
    std::vector<ContentProblem>& out;
    ContentPlaces places{lib, kDrivingScene};
    // Both scene pointers are borrowed from the engine's scratch scenes. After run's first test
    // driving is set, but town may still be null, so each use of it is guarded.
    const Scene* driving = nullptr;
    const Scene* town = nullptr;

    void problem(const SceneObject* where, std::string reason) { out.push_back(places.at(where, std::move(reason))); }

    void run() {
        for (auto& s : engine.scratchScenes()) {
            if (s->name == kDrivingScene) driving = s.get();
            if (s->name == kTownScene) town = s.get();
        }
        // Without a built driving scene there is nothing to check, and this ends quietly without a
        // problem.
        if (!driving) return;
        // The driving scene loads the town beside itself when it is created.
        if (!town)
            out.push_back(
                {places.file(nullptr), "",
                 fmt::format("the driving scene needs the town, scene \"{}\", which is missing", kTownScene)});
        Component* manager = findComponent(*driving, "GamePlayManager");
        // All the later checks start from the manager or follow it, so this is where the run
        // stops. A missing town is reported above but does not end it.
        if (!manager) {
            out.push_back({places.file(nullptr), "", "the driving scene has no GamePlayManager"});
            return;
        }
        buses(*manager);
        fuelRates(*manager);
        lamps();
        // Parking must have a level set. Pick-and-drop may go without one, but its levels are
        // checked if it has, and free mode needs only an inactive root.
        modeRoot(*manager, "ParkingMode", "parkpoint", true);
        modeRoot(*manager, "Pick_DropMode", "droppoint", false);
        modeRootInactive(*manager, "FreeMode");
    }

    // One bus object per garage bus, each a drivable bus of its own.
    void buses(Component& manager) {
        SceneObject* m = manager.object();
        const int n = arraySize(manager, "AllVehicles");
        // A wrong count does not end the check; the slots that exist are still examined.
        if (n != Playerprefz::kGarageBuses) {
            problem(m,
                    fmt::format("GamePlayManager.AllVehicles holds {} buses; the garage has {}", std::max(n, 0),
                                Playerprefz::kGarageBuses));
        }
        std::set<SceneObject*> seen;
        for (int i = 0; i < n; ++i) {
            SceneObject* bus = objectField(manager, "AllVehicles", i);
            if (!bus) {
                problem(m, fmt::format("GamePlayManager.AllVehicles[{}] is empty", i));
                continue;
            }
            // A repeated bus still goes through the checks below, so its other faults are listed
            // under each slot.
            if (!seen.insert(bus).second)
                problem(bus, fmt::format("bus {} appears twice in GamePlayManager.AllVehicles", quoted(bus)));
            if (!bus->GetComponent<Rigidbody>())
                problem(bus, fmt::format("bus {} (garage bus {}) has no Rigidbody", quoted(bus), i));
            // The component is demanded only when the registry knows the type; otherwise no bus
            // could satisfy the check.
            if (!componentOf(bus, "CarController") && TypeRegistry::get().find("CarController"))
                problem(bus, fmt::format("bus {} (garage bus {}) has no CarController", quoted(bus), i));
            bool trigger = false, arrow = false;
            // The trigger and the arrow may sit anywhere under the bus, and one walk looks for
            // both.
            walk(bus, [&](SceneObject* o) {
                trigger = trigger || componentOf(o, "BusTrigger");
                arrow = arrow || componentOf(o, "BusArrow");
            });
            if (!trigger) problem(bus, fmt::format("bus {} (garage bus {}) carries no BusTrigger", quoted(bus), i));
            if (!arrow) problem(bus, fmt::format("bus {} (garage bus {}) carries no BusArrow", quoted(bus), i));
        }
    }

    // One fuel rate per level of each mode that has levels.
    void fuelRates(Component& manager) {
        for (const char* field : {"fuelConsumptionRateParking", "fuelConsumptionRatePickDrop"}) {
            const int n = arraySize(manager, field);
            if (n != Playerprefz::kLevelsPerMode)
                problem(manager.object(),
                        fmt::format("GamePlayManager.{} holds {} rates; there are {} levels", field, std::max(n, 0),
                                    Playerprefz::kLevelsPerMode));
            for (int i = 0; i < n; ++i) {
                auto r = numberField(manager, field, i);
                // The finite test has to be there because NaN < 0 is false and would pass as a
                // rate. Zero is accepted.
                if (!r || !std::isfinite(*r) || *r < 0)
                    problem(manager.object(),
                            fmt::format("GamePlayManager.{}[{}] is not a rate of zero or more", field, i));
            }
        }
    }

    void lamps() {
        auto signals = findComponents(*driving, "Signals");
        if (signals.empty())
            out.push_back({places.file(nullptr), "", "the driving scene has no start lights (Signals)"});
        for (Component* s : signals) {
            const int n = arraySize(*s, "lights");
            // The set leaves out empty slots and merges repeats, so its size equals n only when
            // every slot holds a different lamp. Three slots with one lamp used twice give 2 and
            // are reported.
            std::set<SceneObject*> seen;
            for (int i = 0; i < n; ++i)
                if (SceneObject* l = objectField(*s, "lights", i)) seen.insert(l);
            // More lamps than kStartLamps are fine as long as they all differ. A field that is
            // missing gives n = -1 and fails the first test.
            if (n < kStartLamps || int(seen.size()) != n)
                problem(s->object(),
                        fmt::format("the start lights need {} different lamps in Signals.lights, found {}", kStartLamps,
                                    seen.size()));
        }
    }

    void modeRootInactive(Component& manager, const char* field) {
        SceneObject* root = objectField(manager, field);
        if (!root) {
            problem(manager.object(), fmt::format("GamePlayManager.{} is empty", field));
            return;
        }
        if (root->activeSelf())
            problem(
                root,
                fmt::format("the mode root {} must be inactive in the scene until its mode is chosen", quoted(root)));
    }

    void modeRoot(Component& manager, const char* field, const char* finalTag, bool required) {
        modeRootInactive(manager, field);
        SceneObject* root = objectField(manager, field);
        // An empty field was already reported by modeRootInactive, so this leaves without a second
        // message.
        if (!root) return;
        Component* set = nullptr;
        walk(root, [&](SceneObject* o) {
            if (!set) set = componentOf(o, "LevelManager");
        });
        if (!set) {
            if (required)
                problem(root, fmt::format("the mode root {} holds no level set (LevelManager)", quoted(root)));
            return;
        }
        SceneObject* setObj = set->object();
        // Each direct child of the set counts as a level, and its position among the children is
        // the index used in messages.
        const auto& kids = setObj->transform().children();
        if (int(kids.size()) != Playerprefz::kLevelsPerMode)
            problem(setObj,
                    fmt::format("the level set {} has {} levels; the menu offers {}", quoted(setObj), kids.size(),
                                Playerprefz::kLevelsPerMode));
        std::vector<SceneObject*> levels;
        for (Transform* k : kids) levels.push_back(k->object());
        // The garage buses are left out of every level's obstacles. Their Rigidbody would normally
        // do that already, but this also covers a bus that lacks one.
        std::vector<SceneObject*> skipAlways;
        for (int i = 0; i < std::max(arraySize(manager, "AllVehicles"), 0); ++i)
            if (SceneObject* b = objectField(manager, "AllVehicles", i)) skipAlways.push_back(b);
        for (size_t i = 0; i < levels.size(); ++i) level(int(i), levels, finalTag, skipAlways);
    }

    // A level: its targets exist and carry the right zones, they are revealed in an order a
    // driver can follow, and each straight run between them is clear.
    void level(int index, const std::vector<SceneObject*>& levels, const char* finalTag,
               const std::vector<SceneObject*>& buses) {
        // The index must lie within levels; modeRoot's loop guarantees it.
        SceneObject* lv = levels[size_t(index)];
        Component* c = componentOf(lv, "Level");
        const std::string name = fmt::format("level {} ({})", index, quoted(lv));
        if (!c) {
            problem(lv, name + " has no Level component");
            return;
        }
        if (lv->activeSelf())
            problem(lv, name + " must be inactive in the scene; the level set activates the chosen one");

        // The final target.
        SceneObject* bay = objectField(*c, "Parkingpoint");
        // Target faults are collected rather than ending the check at once, so one pass names them
        // all. The flag then holds back the later checks, which need a complete list of targets.
        bool targetsOk = true;
        if (!bay) {
            problem(lv, name + fmt::format(" has no final target (Level.Parkingpoint, a \"{}\" zone)", finalTag));
            targetsOk = false;
        } else if (!hasZone(bay, finalTag)) {
            problem(
                bay,
                name + fmt::format(": the final target {} has no trigger zone tagged \"{}\"", quoted(bay), finalTag));
            targetsOk = false;
        }

        // The checkpoints, in the order the stack reveals them: the last element first.
        const int n = std::max(arraySize(*c, "Checkpoints"), 0);
        if (n == 0) problem(lv, name + " has no checkpoints");
        std::vector<SceneObject*> reveal;
        std::set<SceneObject*> seen;
        // Checkpoints {A, B, C} become the reveal order C, B, A, and the final target is added
        // after them.
        for (int i = n - 1; i >= 0; --i) {
            SceneObject* cp = objectField(*c, "Checkpoints", i);
            if (!cp) {
                problem(lv, name + fmt::format(": Level.Checkpoints[{}] is empty", i));
                targetsOk = false;
                continue;
            }
            // The repeat is not added again, so a target appears once in the reveal list.
            if (!seen.insert(cp).second) {
                problem(cp, name + fmt::format(": checkpoint {} is listed twice", quoted(cp)));
                targetsOk = false;
                continue;
            }
            // In pick-and-drop levels the bus stop is revealed among the checkpoints.
            const bool stop = std::string_view(finalTag) == "droppoint" && hasZone(cp, "pickpoint");
            // A zone tagged "pickpoint" is accepted only when the mode ends at a "droppoint"; in a
            // parking level it is reported like any other wrong tag.
            if (!stop && !hasZone(cp, "checkpoint")) {
                problem(cp,
                        name + fmt::format(": checkpoint {} has no trigger zone tagged \"checkpoint\"", quoted(cp)));
                targetsOk = false;
            }
            reveal.push_back(cp);
        }
        SceneObject* spawn = objectField(*c, "PlayerPosition");
        if (!spawn) problem(lv, name + " has no spawn point (Level.PlayerPosition)");
        // Everything below reads reveal[0] and the spawn's transform, so it cannot run without
        // them.
        if (!targetsOk || !spawn || reveal.empty()) return;
        // The final target goes in last. The later tests rely on reveal.back() being the bay.
        reveal.push_back(bay);

        // Reveal order: the first target lies ahead of the spawn, and no run passes through a
        // target that is shown later (which would mean Checkpoints is listed the wrong way round).
        const Vec3 start = ground(spawn);
        Vec3 fwd = spawn->transform().forward();
        fwd.y = 0;
        // Only the sign of the dot product matters, so the offset is not normalized; a target
        // exactly to the side gives 0 and counts as behind. A spawn facing straight up or down has
        // no heading and skips the test.
        if (glm::length(fwd) > 1e-4f && glm::dot(glm::normalize(fwd), ground(reveal[0]) - start) <= 0.0f)
            problem(
                lv,
                name +
                    fmt::format(
                        ": the first target shown, {} (the last element of Checkpoints), lies behind the spawn point",
                        quoted(reveal[0])));
        Vec3 from = start;
        const SceneObject* fromObj = spawn;
        for (size_t k = 0; k < reveal.size(); ++k) {
            const Vec3 to = ground(reveal[k]);
            for (size_t later = k + 1; later < reveal.size(); ++later) {
                const Vec3 p = ground(reveal[later]);
                // With the spawn at 0 and targets shown at 80 and then 40 along one line, the
                // first run passes 0 m from the second target, which is 40 m short of the run's
                // end, so it is reported. The second condition spares a later target that stands
                // within 3 m of the run's own end.
                if (distanceToSegment(p, from, to) < 3.0f && glm::length(p - to) > 3.0f)
                    problem(lv,
                            name +
                                fmt::format(": the run from {} to {} passes through {}, which is shown only later; "
                                            "Checkpoints lists the route from its end to its start",
                                            quoted(fromObj), quoted(reveal[k]), quoted(reveal[later])));
            }
            from = to;
            fromObj = reveal[k];
        }

        // Clear runs against the town and whatever of the driving scene stands in this level.
        std::vector<SceneObject*> skip = buses;
        // Other levels of this set are taken out, because only the chosen one is activated. The
        // level's own objects stay in as possible obstacles.
        for (SceneObject* other : levels)
            if (other != lv) skip.push_back(other);
        std::vector<SceneObject*> roots;
        if (town) roots.insert(roots.end(), town->roots.begin(), town->roots.end());
        roots.insert(roots.end(), driving->roots.begin(), driving->roots.end());
        // Built once per level and shared by the run check and the swept path. Both keep pointers
        // into it only while it is in scope.
        const auto obstacles = staticObstacles(roots, skip);
        from = start;
        fromObj = spawn;
        for (size_t k = 0; k < reveal.size(); ++k) {
            // The last run is lengthened by half a bus, room for the front half of a bus standing
            // centred on the final target.
            const bool last = k + 1 == reveal.size();
            for (const Obstacle* o : blockers(obstacles, from, ground(reveal[k]), last ? kBusHalfLength : 0.0f))
                problem(lv,
                        name +
                            fmt::format(": the straight run from {} to {} is blocked by {} in {}", quoted(fromObj),
                                        quoted(reveal[k]), quoted(o->object), places.file(o->object)));
            from = ground(reveal[k]);
            fromObj = reveal[k];
        }
        route(index, lv, name, reveal, levels);
        sweptPath(lv, name, obstacles);
    }

    // Street furniture, parked cars and anything else solid stand clear of the way a bus drives
    // the level's route, so nothing pins a driver who keeps to it.
    void sweptPath(SceneObject* lv, const std::string& name, const std::vector<Obstacle>& obstacles) {
        const auto* r = dynamic_cast<LevelRoute*>(componentOf(lv, "LevelRoute"));
        // route has already reported a level with no LevelRoute, so this stays quiet.
        if (!r) return;
        for (const InThePath& hit : inSweptPath(obstacles, r->points))
            problem(hit.obstacle->object,
                    name +
                        fmt::format(
                            ": {} stands in the way a bus drives the route from ({:.1f}, {:.1f}) to ({:.1f}, {:.1f}); "
                            "keep it {:.1f} m clear of the route's line",
                            quoted(hit.obstacle->object), hit.from.x, hit.from.z, hit.to.x, hit.to.z, kSweptHalfWidth));
    }

    // ---- the route a person drives

    // A zone's box contains a ground point (any height of the box).
    static bool boxHolds(const Collider& c, Vec3 p) {
        const auto* box = dynamic_cast<const BoxCollider*>(&c);
        // Only box zones can be tested; any other shape counts as not holding the point.
        if (!box) return false;
        // The point is taken at the zone's own height and moved into its local space. Scale is
        // undone there, which is why the comparison uses the unscaled box size: a size of 10 holds
        // local values from -5 to 5, edges included.
        const Vec3 local =
            c.transform().inverseTransformPoint(Vec3(p.x, c.transform().position().y, p.z)) - box->center();
        const Vec3 half = box->size() * 0.5f;
        return std::fabs(local.x) <= half.x && std::fabs(local.z) <= half.z;
    }

    // The junction zones that can be live while level `lv` runs: its own, and those outside every
    // level in the driving scene and the town.
    std::vector<const Collider*> junctionZones(SceneObject* lv, const std::vector<SceneObject*>& levels) {
        std::vector<const Collider*> out;
        std::vector<SceneObject*> roots;
        if (town) roots.insert(roots.end(), town->roots.begin(), town->roots.end());
        roots.insert(roots.end(), driving->roots.begin(), driving->roots.end());
        std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
            // Another level's zones are live only while that level runs (of either mode).
            if (o != lv && (std::find(levels.begin(), levels.end(), o) != levels.end() || componentOf(o, "Level")))
                return;
            // The test is on the object's own tag, while the walk goes on into its children either
            // way, so a tagged zone may be nested at any depth.
            if (o->tag == "chowk")
                for (Collider* c : o->GetComponents<Collider>())
                    if (c->isTrigger()) out.push_back(c);
            for (Transform* ch : o->transform().children()) visit(ch->object());
        };
        for (SceneObject* r : roots) visit(r);
        return out;
    }

    // The highest point of what is drawn of a target, above the ground.
    static float drawnTop(SceneObject* o) {
        // Starting at zero means a target with nothing drawn has no height and fails the
        // visibility check.
        float top = 0;
        std::function<void(SceneObject*)> visit = [&](SceneObject* x) {
            if (componentOf(x, "MeshRenderer")) {
                const Transform& t = x->transform();
                // Adds half the vertical scale to the position, which takes the mesh as one unit
                // tall, centred and not tilted. At y = 3 with a scale of 6 the top is at 6.
                top = std::max(top, t.position().y + 0.5f * std::fabs(t.lossyScale().y));
            }
            for (Transform* ch : x->transform().children()) visit(ch->object());
        };
        visit(o);
        return top;
    }

    void route(int index, SceneObject* lv, const std::string& name, const std::vector<SceneObject*>& reveal,
               const std::vector<SceneObject*>& levels) {
        auto* r = dynamic_cast<LevelRoute*>(componentOf(lv, "LevelRoute"));
        (void)index;
        if (!r) {
            problem(lv,
                    name +
                        ": the level has no route (LevelRoute): the way a driver goes from the spawn point through "
                        "every turn to the final target, which the minimap draws and the route rules check");
            return;
        }
        const auto& pts = r->points;
        // With fewer than two points there is no leg to follow.
        if (pts.size() < 2) {
            problem(lv, name + ": LevelRoute.points needs the spawn point and the final target at least");
            return;
        }
        auto at = [](Vec3 p) { return fmt::format("({:.1f}, {:.1f})", p.x, p.z); };

        // On drivable ground all the way: streets, or through a marked entrance into a yard.
        const StreetMap* map = town ? dynamic_cast<StreetMap*>(findComponent(*town, "StreetMap")) : nullptr;
        if (!map && town) problem(lv, name + ": the town has no StreetMap to check the route against");
        // Having the map in the loop condition skips the road check when there is none; the other
        // route checks still run.
        for (size_t k = 1; map && k < pts.size(); ++k) {
            const Vec3 a = pts[k - 1], b = pts[k];
            const float len = std::hypot(b.x - a.x, b.z - a.z);
            // Samples the leg every half metre and stops at the first point off the road, so a leg
            // gives at most one report. The length test in the body keeps a leg of no length from
            // dividing by zero.
            for (float d = 0; d <= len; d += 0.5f) {
                const Vec3 p = a + (b - a) * (len > 0 ? d / len : 0.0f);
                if (!map->drivable(p.x, p.z)) {
                    problem(lv,
                            name +
                                fmt::format(": the route from {} to {} leaves the road at {}; a route runs on the "
                                            "streets and crosses a pavement only through a marked entrance",
                                            at(a), at(b), at(p)));
                    break;
                }
            }
        }

        // Every target on the route, in the order they are shown.
        std::vector<float> progress;
        float along = 0;
        for (SceneObject* t : reveal) {
            float off = 0;
            // Each search is given the previous target's progress, which ties the targets to the
            // order in which they are shown.
            along = r->progressOf(ground(t), along, &off);
            if (off > kOnRoute)
                problem(t, name + fmt::format(": target {} stands {:.1f} m off the level's route", quoted(t), off));
            // Added even for a target that is off the route, so that progress[k] always belongs to
            // reveal[k]; the turn checks index both lists together.
            progress.push_back(along);
            const float top = drawnTop(t);
            // The final target is exempt from the height rule, which is for checkpoints only.
            if (t != reveal.back() && top < kSeenFrom60m)
                problem(t,
                        name +
                            fmt::format(": checkpoint {} stands {:.1f} m tall; it needs {:.0f} m to be seen from 60 m",
                                        quoted(t), top, kSeenFrom60m));
        }

        // Turns: a junction zone on the corner that the bus enters past the target before the
        // turn, with the next target just beyond the corner; no zone where the route goes straight.
        const auto zones = junctionZones(lv, levels);
        // Zones claimed by a turn are kept here. The loop at the end tests the rest against the
        // route.
        std::set<const Collider*> used;
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            const Vec3 in = glm::normalize(Vec3(pts[i].x - pts[i - 1].x, 0, pts[i].z - pts[i - 1].z));
            const Vec3 out = glm::normalize(Vec3(pts[i + 1].x - pts[i].x, 0, pts[i + 1].z - pts[i].z));
            // Bends gentler than kTurnDegrees need no zone and no arrow.
            if (glm::degrees(std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f))) < kTurnDegrees) continue;
            turnArrow(lv, name, pts[i], in, out);
            const float corner = r->vertexAlong(i);
            // If several zones lie close enough to the corner, the last one in scene order is
            // taken.
            const Collider* zone = nullptr;
            for (const Collider* z : zones)
                if (std::hypot(z->transform().position().x - pts[i].x, z->transform().position().z - pts[i].z) <=
                    kZoneOnCorner)
                    zone = z;
            if (!zone) {
                problem(lv,
                        name +
                            fmt::format(": the route turns at {} with no junction zone (tag \"chowk\") on the corner",
                                        at(pts[i])));
                // Without a zone there is no reach to measure, so the remaining checks for this
                // corner are skipped.
                continue;
            }
            used.insert(zone);
            // Steps back from the corner against the way in, half a metre at a time, while the
            // zone still holds the point. A zone centred on the corner and 24 m long on that line
            // gives 12. The limit of 80 bounds the loop.
            float reach = 0;
            while (reach < 80 && boxHolds(*zone, pts[i] - in * (reach + 0.5f))) reach += 0.5f;
            if (reach < kZoneMinReach)
                problem(zone->object(),
                        name +
                            fmt::format(": the junction zone {} reaches only {:.1f} m back from its turn; "
                                        "the hint needs {:.0f} m",
                                        quoted(zone->object()), reach, kZoneMinReach));
            // Finds the first target past the corner; one within half a metre beyond it still
            // counts as before the turn. With progress {40, 95} and the corner at 60, next is 1
            // and the distance onward is 35.
            size_t next = 0;
            while (next < progress.size() && progress[next] <= corner + 0.5f) ++next;
            if (next < progress.size() && progress[next] - corner > kNextTargetPast)
                problem(zone->object(),
                        name +
                            fmt::format(": after the turn at {} the next target, {}, is {:.0f} m on; "
                                        "the hint points at it, so it must be within {:.0f} m of the turn",
                                        at(pts[i]), quoted(reveal[next]), progress[next] - corner, kNextTargetPast));
            // The bus reaches the checkpoint's gate (its front at the gate's near side) before its
            // front reaches the zone.
            if (next > 0 && progress[next - 1] + kGateHalfDepth > corner - reach + 0.01f)
                problem(zone->object(),
                        name +
                            fmt::format(": the junction zone {} starts before target {} is reached, "
                                        "so its hint points at that target instead of the way on",
                                        quoted(zone->object()), quoted(reveal[next - 1])));
        }
        for (const Collider* z : zones) {
            // A zone that serves a turn naturally lies on the route, so it must not be tested
            // here.
            if (used.count(z)) continue;
            // Samples the route each metre, and one hit is enough to report the zone. A zone the
            // route does not enter is left alone.
            for (float d = 0; d <= r->length(); d += 1.0f)
                if (boxHolds(*z, r->pointAt(d))) {
                    problem(z->object(),
                            name +
                                fmt::format(": the junction zone {} lies on the route at {}, where it does "
                                            "not turn; its hint would send the driver off the route",
                                            quoted(z->object()), at(r->pointAt(d))));
                    break;
                }
        }
    }

    // The painted arrow on the road before a turn: in the lane on the way in, bent toward the way out.
    void turnArrow(SceneObject* lv, const std::string& name, Vec3 corner, Vec3 in, Vec3 out) {
        // On the ground plane, a heading of (0, 0, 1) gives a right side of (1, 0, 0). A way out
        // along +x then has a positive dot product and makes turn +1; a left turn makes it -1.
        const Vec3 right{in.z, 0, -in.x};
        const float turn = glm::dot(out, right) > 0 ? 1.0f : -1.0f;
        // Both results are gathered over all the level's arrows, so one arrow bent the right way
        // is enough even if another is wrong.
        bool found = false, wrongWay = false;
        walk(lv, [&](SceneObject* o) {
            auto* mesh = o->GetComponent<MeshRenderer>();
            if (!mesh || mesh->shape != MeshShape::Arrow) return;
            const Transform& t = o->transform();
            const Vec3 d = corner - t.position();
            // For a corner at (0, 0, 50) entered along +z, an arrow at (2, 0, 40) is 10 before it
            // and 2 beside the line. An arrow past the corner gives a negative value.
            const float before = glm::dot(Vec3(d.x, 0, d.z), in);
            const float beside = std::fabs(glm::dot(Vec3(d.x, 0, d.z), right));
            // Arrows raised above the road, too near or too far from the corner, or out of the
            // lane do not belong to this turn and are passed over.
            if (t.position().y > 0.5f || before < kArrowNearest || before > kArrowFarthest || beside > kArrowBeside)
                return;
            Vec3 points = t.forward();
            points.y = 0;
            // Multiplying by turn makes the product positive when the arrow leans to the side the
            // route takes. An arrow pointing exactly along the way in gives 0 and counts as the
            // wrong way.
            if (glm::dot(points, right) * turn > 0) found = true;
            else wrongWay = true;
        });
        auto at = fmt::format("({:.1f}, {:.1f})", corner.x, corner.z);
        if (!found && wrongWay)
            problem(lv, name + fmt::format(": the painted arrow before the turn at {} bends the other way", at));
        else if (!found)
            problem(lv,
                    name +
                        fmt::format(": the route turns at {} with no painted turn arrow in the lane before the corner",
                                    at));
    }

    // Projects the point onto the segment and clamps to its ends. For a segment from 0 to 10 on x,
    // the point (5, 0, 3) is 3 away, and (13, 0, 4) is measured from the end at 5. A segment of no
    // length falls back to the distance from a.
    static float distanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
        const Vec3 ab = b - a;
        const float l2 = glm::dot(ab, ab);
        const float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        return glm::length(p - (a + ab * t));
    }

    // The zone sits on the target object itself: the bus trigger hides the zone's object when it
    // is reached, and the level shows and hides the target object.
    static bool hasZone(SceneObject* target, const char* tag) {
        if (target->tag != tag) return false;
        // The tag alone is not enough: a solid collider does not make a zone, so at least one must
        // be a trigger.
        for (Collider* c : target->GetComponents<Collider>())
            if (c->isTrigger()) return true;
        return false;
    }
};

}  // namespace

// Resolves the place of a single problem in the same way as a Checker does, for a caller that has
// none. It builds a new ContentPlaces on each call.
ContentProblem problemAt(const ContentLibrary& lib, const SceneObject* where, std::string reason) {
    return ContentPlaces(lib, kDrivingScene).at(where, std::move(reason));
}

// Expects the scenes to be built already among the engine's scratch scenes. Problems are appended,
// so whatever out held before stays in it.
void checkDrivingScene(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    Checker{engine, lib, out}.run();
}

}  // namespace tb::driving_rules
