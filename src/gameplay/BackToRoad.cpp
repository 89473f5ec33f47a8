#include "gameplay/BackToRoad.hpp"

#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/LevelRoute.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/VehicleLink.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/Register.hpp"

#include <cmath>
#include <limits>

using namespace tb;

namespace {

constexpr float kLane = 1.5f;   // the bus's lane: this far right of a street's middle
constexpr float kBusY = 1.05f;  // its origin just above where it rests on its wheels

float yawOf(const Vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

// A zone's middle: its trigger's, else its object's.
Vec3 centreOf(const SceneObject& o) {
    for (const Collider* c : o.GetComponentsInChildren<Collider>(true))
        if (c->isTrigger()) return c->transform().transformPoint(c->center());
    return o.transform().position();
}

// On the route at its point nearest `p`, facing on along it.
BackToRoad::Pose onRoute(const LevelRoute& route, const Vec3& p) {
    const float along = route.progressOf(p, 0.0f);
    const float length = route.length();
    const float a = std::min(along, std::max(0.0f, length - 1.0f));
    Vec3 dir = route.pointAt(a + 1.0f) - route.pointAt(a);
    dir.y = 0;
    const Vec3 at = route.pointAt(along);
    return {{at.x, kBusY, at.z}, glm::length(dir) > 1e-4f ? yawOf(dir) : 0.0f};
}

// In the lane of the street nearest `p`, facing the way along it nearer to `yaw`.
std::optional<BackToRoad::Pose> onNearestStreet(const StreetMap& map, const Vec3& p, float yaw) {
    std::optional<BackToRoad::Pose> best;
    float bestDistance = std::numeric_limits<float>::max();
    const Vec3 facing{std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))};
    for (size_t i = 0; i + 3 < map.roads.size(); i += 4) {
        const float x0 = map.roads[i], z0 = map.roads[i + 1], x1 = map.roads[i + 2], z1 = map.roads[i + 3];
        const bool eastWest = x1 - x0 >= z1 - z0;
        // The street's middle line, the nearest point on it, and the way along it to face.
        const float mid = eastWest ? (z0 + z1) / 2 : (x0 + x1) / 2;
        const float end0 = eastWest ? x0 + 8 : z0 + 8, end1 = eastWest ? x1 - 8 : z1 - 8;
        const float s = std::clamp(eastWest ? p.x : p.z, end0, end1);
        Vec3 along = eastWest ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
        if (glm::dot(along, facing) < 0) along = -along;
        const Vec3 right{along.z, 0, -along.x};
        Vec3 at = eastWest ? Vec3(s, kBusY, mid) : Vec3(mid, kBusY, s);
        at += right * kLane;
        const float d = std::hypot(at.x - p.x, at.z - p.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = BackToRoad::Pose{at, yawOf(along)};
        }
    }
    return best;
}

}  // namespace

std::optional<BackToRoad::Pose> BackToRoad::whereTo() const {
    SceneObject* bus = VehicleLink::activePlayerVehicle();
    if (!bus) return std::nullopt;
    const Vec3 here = bus->transform().position();
    LevelManager* set = LevelManager::Instance;
    const Level* level =
        set && set->CurrentLevel && set->CurrentLevel->object()->activeInHierarchy() ? set->CurrentLevel : nullptr;
    if (!level) {
        const StreetMap* map = StreetMap::find();
        if (!map) return std::nullopt;
        const Vec3 f = bus->transform().forward();
        return onNearestStreet(*map, here, yawOf(f));
    }
    // The checkpoints come last listed first: the one passed before the one shown is listed
    // after it; with the final target shown, the first listed was the last passed.
    const auto& cps = level->Checkpoints;
    size_t passed = cps.size();  // none yet
    bool shown = false;
    for (size_t i = 0; i < cps.size(); ++i)
        if (cps[i] && cps[i]->activeInHierarchy()) {
            passed = i + 1;
            shown = true;
            break;
        }
    if (!shown && level->Parkingpoint && level->Parkingpoint->activeInHierarchy()) passed = 0;
    const LevelRoute* route = level->object()->GetComponent<LevelRoute>();
    if (passed < cps.size() && cps[passed]) {
        const SceneObject& cp = *cps[passed];
        if (cp.tag == "pickpoint" ||
            (cp.GetComponentInChildren<Collider>(true) &&
             cp.GetComponentInChildren<Collider>(true)->object()->tag == "pickpoint")) {
            // The bus stop, with the passengers aboard: where the bus stood at it.
            const ParkingUI* hud = ParkingUI::Instance;
            const int n = Playerprefz::getCurrentLevel();
            if (hud && n >= 0 && size_t(n) < hud->BusStandPos.size() && hud->BusStandPos[size_t(n)]) {
                const Transform& t = hud->BusStandPos[size_t(n)]->transform();
                return Pose{{t.position().x, kBusY, t.position().z}, yawOf(t.forward())};
            }
        }
        if (route && route->points.size() >= 2) return onRoute(*route, centreOf(cp));
        const Vec3 c = centreOf(cp);
        return Pose{{c.x, kBusY, c.z}, yawOf(cp.transform().forward())};
    }
    if (level->PlayerPosition) {
        const Transform& t = *level->PlayerPosition;
        return Pose{t.position(), yawOf(t.forward())};
    }
    if (route && route->points.size() >= 2) return onRoute(*route, route->points.front());
    return std::nullopt;
}

void BackToRoad::Rescue() {
    if (!VehicleLink::canControl()) return;
    const std::optional<Pose> to = whereTo();
    if (!to) return;
    VehicleLink::placeActivePlayerVehicle(to->position, glm::angleAxis(glm::radians(to->yawDegrees), Vec3(0, 1, 0)));
    VehicleLink::driveForward();
    VehicleLink::snapCamera();
    ++uses;
    logf("Back to the road at ({:.1f}, {:.1f}), facing {:.0f} degrees", to->position.x, to->position.z, to->yawDegrees);
}

void BackToRoad::Update() {
    if (!key.empty() && Input::getKeyDown(key)) Rescue();
}

TB_REGISTER_TYPE(BackToRoad) {
    TB_FIELD(key);
    TB_FIELD(uses);
    TB_OP(Rescue);
}
