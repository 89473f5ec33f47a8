/*
 * Draws a north-up map from child images. The first update creates the streets, then the target
 * and bus markers; each update then compares the active level's route with the one shown, rebuilds
 * the bars if it differs, and moves or hides the markers. All positions go through one
 * world-to-map conversion, and creation order together with sibling order decides what covers
 * what.
 */
#include "gameplay/Minimap.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/LevelRoute.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <cmath>

using namespace tb;

namespace {
constexpr Color kStreet{0.42f, 0.45f, 0.50f, 1.0f};
constexpr Color kYard{0.33f, 0.36f, 0.40f, 1.0f};
constexpr Color kRoute{1.0f, 0.77f, 0.23f, 1.0f};
constexpr Color kTarget{1.0f, 0.54f, 0.12f, 1.0f};
constexpr Color kBus{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

// World x becomes map x and world z becomes map y, so worldMin.y holds a z value. With the default
// area and the fallback size of 100, world (0, 0) gives 180 / 360 * 100 = 50 on both axes. Points
// outside the area are not clamped.
Vec2 Minimap::toMap(float x, float z) const {
    const auto* rt = object()->GetComponent<RectTransform>();
    const Vec2 size = rt ? rt->rectSize() : Vec2(100.0f);
    return {(x - worldMin.x) / worldSize * size.x, (z - worldMin.y) / worldSize * size.y};
}

SceneObject* Minimap::piece(const char* name, Color colour, const char* sprite) {
    SceneObject* o = object()->engine().createObject(name, object());
    auto* rt = o->AddComponent<RectTransform>();
    // Anchoring to the parent's bottom-left corner matches the origin of toMap, so its results
    // serve directly as anchored positions.
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    auto* img = o->AddComponent<Image>();
    img->color = colour;
    // The map's images must not take touches meant for controls.
    img->raycastTarget = false;
    if (sprite) img->SetSprite(sprite);
    return o;
}

void Minimap::place(SceneObject* o, Vec2 centre, Vec2 size, float degrees) {
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchoredPosition = centre;
    rt->sizeDelta = size;
    o->transform().setLocalEulerAngles({0, 0, degrees});
}

void Minimap::buildStreets() {
    const StreetMap* map = StreetMap::find();
    if (!map) return;
    auto rects = [&](const std::vector<float>& r, Color c, const char* name) {
        for (size_t i = 0; i + 3 < r.size(); i += 4) {
            const Vec2 a = toMap(r[i], r[i + 1]), b = toMap(r[i + 2], r[i + 3]);
            // Narrow strips are widened to at least 2 pixels per axis so they stay visible.
            place(piece(name, c), (a + b) * 0.5f, glm::max(b - a, Vec2(2.0f)));
        }
    };
    // Yards come first so that streets and entrances, added later, cover them where they overlap.
    rects(map->yards, kYard, "Yard");
    rects(map->roads, kStreet, "Street");
    rects(map->entrances, kStreet, "Entrance");
}

void Minimap::buildRoute(const LevelRoute* route) {
    for (SceneObject* o : routePieces_) o->engine().destroy(o);
    routePieces_.clear();
    // Stored before the null check, so a level without a route clears the old bars once and not on
    // every frame.
    routeShown_ = route;
    if (!route) return;
    for (size_t k = 1; k < route->points.size(); ++k) {
        const Vec3 a3 = route->points[k - 1], b3 = route->points[k];
        const Vec2 a = toMap(a3.x, a3.z), b = toMap(b3.x, b3.z);
        // From (0, 0) to (30, 40) the length is 50, giving a bar 55 long and 5 thick, turned by
        // about 53 degrees.
        const Vec2 d = b - a;
        SceneObject* seg = piece("Route", kRoute);
        // A bar along the segment, a little longer so the corners join up.
        place(seg, (a + b) * 0.5f, {glm::length(d) + 5.0f, 5.0f}, glm::degrees(std::atan2(d.y, d.x)));
        routePieces_.push_back(seg);
    }
    // The target and the bus go over the route.
    if (target_) target_->transform().setSiblingIndex(int(target_->transform().parent()->children().size()) - 1);
    // Moved after the target, so the bus ends up on top of both.
    if (bus_) bus_->transform().setSiblingIndex(int(bus_->transform().parent()->children().size()) - 1);
}

void Minimap::Update() {
    if (!built_) {
        built_ = true;
        buildStreets();
        target_ = piece("Target", kTarget, "circle");
        bus_ = piece("Bus", kBus, "icon_arrow_up");
    }
    // Stays null while there is no active level or it has no route, which makes the comparison
    // below remove the old bars.
    const LevelRoute* route = nullptr;
    if (LevelManager* set = LevelManager::Instance;
        set && set->CurrentLevel && set->CurrentLevel->object()->activeInHierarchy())
        route = set->CurrentLevel->object()->GetComponent<LevelRoute>();
    // Compares pointers only: points edited within the same route do not trigger a redraw.
    if (route != routeShown_) buildRoute(route);

    const Transform* goal = BusArrow::instance ? BusArrow::instance->Target : nullptr;
    // A target that is hidden in the scene hides its marker as well.
    const bool showGoal = goal && goal->object()->activeInHierarchy();
    target_->SetActive(showGoal);
    if (showGoal) place(target_, toMap(goal->position().x, goal->position().z), {22.0f, 22.0f});

    const CarController* car = VehicleManager::activePlayerVehicle();
    bus_->SetActive(car != nullptr);
    if (car) {
        // Facing east, f is (1, 0, 0), atan2 gives 90 and the negated angle of -90 turns the
        // upward arrow to the right.
        const Vec3 p = car->transform().position(), f = car->transform().forward();
        // The arrow points up the map at heading 0 (north); map angles turn anticlockwise.
        place(bus_, toMap(p.x, p.z), {30.0f, 30.0f}, -glm::degrees(std::atan2(f.x, f.z)));
    }
}

TB_REGISTER_TYPE(Minimap) {
    TB_FIELD(worldMin);
    TB_FIELD(worldSize);
}
