#include "motion/GiveWay.hpp"

#include "motion/LerpPathScript.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/Register.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tb;

TB_REGISTER_TYPE(GiveWay) {
    TB_FIELD(lookAhead);
    TB_FIELD(stopGap);
    TB_FIELD(margin);
    TB_FIELD(pickUp);
    TB_FIELD(waiting);
    TB_FIELD(clearAhead);
    TB_FIELD(pace);
}

namespace {

// The cars that give way, in the order they came on.
std::vector<GiveWay*>& cars() {
    static PerEngine<std::vector<GiveWay*>> all;
    return all.get();
}

// A thing on the road seen from above: its centre, its flat right and forward axes, and its half
// extents along them.
struct Footprint {
    Vec3 centre{0, 0, 0}, right{1, 0, 0}, forward{0, 0, 1};
    float halfWidth = 0, halfLength = 0;
};

Vec3 flat(Vec3 v) {
    v.y = 0;
    const float n = glm::length(v);
    return n > 1e-5f ? v / n : Vec3(0, 0, 0);
}

bool footprintOf(const SceneObject* o, const BoxCollider* box, Footprint& out) {
    if (!o || !box) return false;
    const Transform& t = o->transform();
    out.forward = flat(t.forward());
    if (glm::length(out.forward) == 0) return false;  // standing on its nose: no footprint to speak of
    out.right = Vec3(out.forward.z, 0, -out.forward.x);
    const Vec3 scale = t.lossyScale();
    out.centre = t.transformPoint(box->center());
    out.halfWidth = std::abs(box->size().x * scale.x) * 0.5f;
    out.halfLength = std::abs(box->size().z * scale.z) * 0.5f;
    return true;
}

BoxCollider* solidBox(const SceneObject* o) {
    if (!o) return nullptr;
    for (BoxCollider* b : o->GetComponents<BoxCollider>())
        if (!b->isTrigger()) return b;
    return nullptr;
}

}  // namespace

void GiveWay::Awake() {
    path_ = object()->GetComponent<LerpPathScript>();
    box_ = solidBox(object());
    if (!path_) logf("GiveWay on {}: no LerpPathScript on this object to slow down", object()->path());
}

void GiveWay::OnEnable() { cars().push_back(this); }

void GiveWay::OnDisable() {
    std::erase(cars(), this);
    for (GiveWay* other : cars())
        if (other->waitingFor_ == this) other->waitingFor_ = nullptr;
}

float GiveWay::clearance(Vec3 centre, Vec3 right, Vec3 forward, float halfWidth, float halfLength) const {
    Footprint self;
    if (!footprintOf(object(), box_, self)) return lookAhead;
    const float band = self.halfWidth + margin;
    float best = lookAhead;
    // Points round the other's outline, half a metre apart: the road ahead is narrow enough that
    // wherever it crosses the outline, a point falls on it.
    auto consider = [&](Vec3 q) {
        const Vec3 d = q - self.centre;
        const float along = glm::dot(d, self.forward);
        const float across = glm::dot(d, self.right);
        // Beside its rear half or behind it, the other is left behind as the car drives on.
        if (std::abs(across) > band || along <= 0) return;
        best = std::min(best, std::max(0.0f, along - self.halfLength));
    };
    const Vec3 r = right * halfWidth, f = forward * halfLength;
    const Vec3 corners[4] = {centre - r - f, centre + r - f, centre + r + f, centre - r + f};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[(i + 1) % 4];
        const int steps = std::max(1, int(std::ceil(glm::length(b - a) / 0.5f)));
        for (int k = 0; k < steps; ++k) consider(a + (b - a) * (float(k) / float(steps)));
    }
    return best;
}

float GiveWay::look(const GiveWay*& blocker) const {
    blocker = nullptr;
    Footprint self;
    if (!footprintOf(object(), box_, self)) return lookAhead;
    float best = lookAhead;
    Footprint fp;
    // The player's bus, whichever way it faces.
    if (CarController* bus = VehicleManager::activePlayerVehicle())
        if (bus->object() != object() && footprintOf(bus->object(), solidBox(bus->object()), fp))
            best = clearance(fp.centre, fp.right, fp.forward, fp.halfWidth, fp.halfLength);
    // Other cars, unless they come the other way in their own lane, or wait for this one.
    for (const GiveWay* other : cars()) {
        if (other == this || other->waitingFor_ == this) continue;
        if (!footprintOf(other->object(), other->box_, fp)) continue;
        if (glm::dot(fp.forward, self.forward) < -0.5f) continue;
        const float c = clearance(fp.centre, fp.right, fp.forward, fp.halfWidth, fp.halfLength);
        if (c < best) {
            best = c;
            blocker = other;
        }
    }
    return best;
}

void GiveWay::Update() {
    if (!path_) return;
    const GiveWay* blocker = nullptr;
    clearAhead = look(blocker);
    waitingFor_ = blocker;
    // Slower the less road is free, as a steady brake slows a car (speed goes with the square
    // root of the road left), standing at the stop gap; full pace with all of it free.
    const float room = std::max(0.1f, lookAhead - stopGap);
    float target = std::sqrt(std::clamp((clearAhead - stopGap) / room, 0.0f, 1.0f));
    if (clearAhead - stopGap < 0.5f) target = 0;  // close enough: it stands rather than creeps
    waiting = target < 1.0f;
    // It brakes at once and moves off gently.
    if (target < pace) pace = target;
    else pace = std::min(target, pace + pickUp * Time::deltaTime());
    path_->pace = pace;
}
