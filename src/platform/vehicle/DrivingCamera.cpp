/*
 * Places the camera's object once a frame from the transform it follows. LateUpdate first turns
 * drags into orbit angles, then finds the target, measures its collider box when the target is a
 * new one, and picks up knocks from its CarController as shake. place() works out a point to look
 * at and a wanted position, eases toward it, and then corrects the result for walls, for the bus's
 * body and for the shake. Snap() takes the same path without easing. The eased position is stored
 * before the corrections, so they never feed back into the smoothing.
 */
#include "platform/vehicle/DrivingCamera.hpp"

#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Raycast.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tb {

TB_ENUM_NAMES(DrivingCamera::Mode, 2, "ThirdPerson", "TopView");

TB_REGISTER_TYPE(DrivingCamera) {
    TB_FIELD(mode);
    TB_FIELD(orbitInThirdPerson);
    TB_FIELD(target);
    TB_FIELD(distance);
    TB_FIELD(height);
    TB_FIELD(lookHeight);
    TB_FIELD(lookAhead);
    TB_FIELD(topHeight);
    TB_FIELD(topBack);
    TB_FIELD(topAhead);
    TB_FIELD(followSharpness);
    TB_FIELD(turnSharpness);
    TB_FIELD(orbitDegreesPerPixel);
    TB_FIELD(clearance);
    TB_FIELD(shakeAmount);
    TB_FIELD(shakeSeconds);
    TB_FIELD(topTurnDegrees);
    TB_OP(SetThirdPerson);
    TB_OP(SetTopView);
    TB_OP(SetMode);
    TB_OP(SetOrbitInThirdPerson);
    TB_OP(Snap);
}

namespace {

// Compared with the target's movement since the last frame: at 60 frames a second it means 2400
// m/s, which driving does not reach.
constexpr float kJump = 40.0f;         // a target that moves this far in a frame was placed
// The upper limit stays short of 90 so that the third-person position is never straight above the
// look point, where a vertical up vector would give no direction.
constexpr float kMinElevation = 5.0f;  // degrees above the horizon, orbit included
constexpr float kMaxElevation = 80.0f;

// Yaw 0 is +Z and 90 is +X, the convention yawOf() reads back with atan2(x, z).
Vec3 flatForward(float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}

// A nose pointing straight up or down has no yaw, so 0 is returned.
float yawOf(const Transform& t) {
    const Vec3 f = t.forward();
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0.0f;
    return glm::degrees(std::atan2(f.x, f.z));
}

// Shortest signed turn from a to b, degrees.
float deltaAngle(float a, float b) {
    // fmod leaves d between -360 and 360, so a single correction is enough: from 350 to 10 gives
    // -340, then 20. Headings may therefore run past 360 without harm.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// The share of the remaining gap to close in this step. The exponential makes two half steps equal
// one whole step, so the feel does not depend on frame rate. Sharpness 6 at 1/60 s closes about
// 9.5%; zero or less closes it all at once.
float follow(float sharpness, float dt) { return sharpness <= 0.0f ? 1.0f : 1.0f - std::exp(-sharpness * dt); }

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// The corners of a collider's box (spheres and capsules by their bounding boxes), in world space.
void colliderCorners(const Collider& c, Vec3 out[8]) {
    // Any other kind of collider counts as a unit cube about its centre.
    Vec3 half(0.5f);
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) half = b->size() * 0.5f;
    else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) half = Vec3(s->radius());
    else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        half = Vec3(k->radius());
        // The clamp keeps the axis a valid index. The half height is at least the radius, so a
        // capsule of radius 1 and height 1 still reaches 1 along its axis.
        half[std::clamp(k->direction(), 0, 2)] = std::max(k->radius(), k->height() * 0.5f);
    }
    const Transform& t = c.transform();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 is +x, -y, +z.
        const Vec3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        out[i] = t.transformPoint(c.center() + corner);
    }
}

}  // namespace

void DrivingCamera::SetMode(std::string name) {
    std::string key;
    // Only letters and digits count, in lower case, so "Top-View" becomes "topview". An unknown
    // name is logged and leaves the mode as it was.
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch))) key += char(std::tolower(static_cast<unsigned char>(ch)));
    if (key == "thirdperson") mode = Mode::ThirdPerson;
    else if (key == "topview") mode = Mode::TopView;
    else logf("DrivingCamera on {}: unknown camera mode \"{}\" (ThirdPerson or TopView)", object()->path(), name);
}

void DrivingCamera::SetOrbitInThirdPerson(bool on) {
    orbitInThirdPerson = on;
    if (!on) {
        orbitYaw_ = orbitPitch_ = 0.0f;
        // A finger still held down has to touch again before it can orbit once the flag is back
        // on.
        orbitFingers_.clear();
    }
}

DrivingCamera* DrivingCamera::current() {
    Engine* e = Engine::current();
    return e ? e->findObjectOfType<DrivingCamera>() : nullptr;
}

// A target that is set but inactive gives nullptr; the player vehicle does not step in for it.
Transform* DrivingCamera::followed() const {
    if (target) return target->object()->activeInHierarchy() ? target : nullptr;
    CarController* car = VehicleManager::activePlayerVehicle();
    return car && car->object()->activeInHierarchy() ? &car->transform() : nullptr;
}

// A finger is claimed only when its touch begins, so one that started on the UI never orbits, even
// after sliding off it. A claimed finger stays claimed in top view, but its movement is ignored
// there.
void DrivingCamera::readOrbitDrags() {
    const bool orbiting = orbitInThirdPerson && mode == Mode::ThirdPerson;
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began) {
            // Touches on the HUD or the on-screen controls are theirs, not the camera's.
            if (orbiting && !UiEvents::isOverUi(t.position)) orbitFingers_.insert(t.fingerId);
            continue;
        }
        if (!orbitFingers_.count(t.fingerId)) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            orbitFingers_.erase(t.fingerId);
            continue;
        }
        if (!orbiting) continue;
        // At 0.3 degrees per pixel, 100 pixels sideways swing 30 degrees and 100 pixels vertically
        // change the pitch by 15. place() limits the resulting elevation further.
        orbitYaw_ = std::fmod(orbitYaw_ + t.deltaPosition.x * orbitDegreesPerPixel, 360.0f);
        orbitPitch_ = std::clamp(orbitPitch_ + t.deltaPosition.y * orbitDegreesPerPixel * 0.5f, -60.0f, 60.0f);
    }
    // Fingers that are gone without an end (input reset) let go too.
    std::erase_if(orbitFingers_, [](int id) {
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) return false;
        return true;
    });
}

// The box is kept in the target's own space so that it turns and moves with it. It is measured
// only when the target changes, so colliders altered later are not noticed.
void DrivingCamera::measureTarget(const Transform& t) {
    hasBounds_ = false;
    std::vector<Collider*> colliders;
    t.object()->GetComponentsInChildren(colliders);
    const Mat4 toLocal = t.worldToLocal();
    for (Collider* c : colliders) {
        if (c->isTrigger() || !c->enabled()) continue;
        Vec3 corners[8];
        colliderCorners(*c, corners);
        for (const Vec3& w : corners) {
            const Vec3 p = Vec3(toLocal * Vec4(w, 1.0f));
            // The first corner seeds both ends, so nothing of a previous target's box remains.
            boundsMin_ = hasBounds_ ? glm::min(boundsMin_, p) : p;
            boundsMax_ = hasBounds_ ? glm::max(boundsMax_, p) : p;
            hasBounds_ = true;
        }
    }
}

Vec3 DrivingCamera::keepOutOfBus(const Transform& t, Vec3 pos) const {
    if (!hasBounds_) return pos;
    const Vec3 local = t.inverseTransformPoint(pos);
    const Vec3 lo = boundsMin_ - Vec3(clearance), hi = boundsMax_ + Vec3(clearance);
    const bool inside =
        local.x > lo.x && local.x < hi.x && local.y > lo.y && local.y < hi.y && local.z > lo.z && local.z < hi.z;
    if (!inside) return pos;
    // Out through the roof: from there the bus is still in view, whatever side the camera was on.
    return t.transformPoint(Vec3(local.x, hi.y, local.z));
}

Vec3 DrivingCamera::keepInFrontOfWalls(const Transform& t, const Vec3& look, Vec3 pos) const {
    PhysicsSystem* physics = PhysicsSystem::find(object()->engine());
    if (!physics) return pos;
    const Rigidbody* rb = t.object()->GetComponentInParent<Rigidbody>();
    const btCollisionObject* self = rb ? physics->nativeBody(rb) : nullptr;
    const RayHit hit = raycastSolid(physics->world().bullet(), bt(look), bt(pos), self);
    if (!hit.hit) return pos;
    const Vec3 dir = pos - look;
    const float len = glm::length(dir);
    if (len < 1e-4f) return pos;
    // With the wall halfway along 13 m, the camera stands 6.5 - 0.6 = 5.9 m from the look point.
    // The floor of zero stops a very near wall from putting it on the far side of that point.
    const float keep = std::max(0.0f, hit.fraction * len - clearance);
    return look + dir * (keep / len);
}

void DrivingCamera::place(const Transform& t, bool snap, float dt) {
    const float busYaw = yawOf(t);
    if (snap) heading_ = busYaw;
    else heading_ += deltaAngle(heading_, busYaw) * follow(turnSharpness, dt);

    const Vec3 origin = t.position();
    Vec3 look, wanted, up(0, 1, 0);
    // With topTurnDegrees at 60, a bus at yaw 50 still shows heading 0 although 90 is nearer; at
    // 61 it switches to 90, and it has to come back below 30 to return. The gap prevents flicker
    // around 45.
    if (mode == Mode::TopView) {
        // Up the screen is the street direction nearest the bus's nose, changed only once the
        // bus has clearly turned into another street.
        if (snap) topHeading_ = std::round(busYaw / 90.0f) * 90.0f;
        else if (std::fabs(deltaAngle(topHeading_, busYaw)) > topTurnDegrees)
            topHeading_ = std::round(busYaw / 90.0f) * 90.0f;
        if (snap) topShown_ = topHeading_;
        else topShown_ += deltaAngle(topShown_, topHeading_) * follow(turnSharpness, dt);
        const Vec3 fwd = flatForward(topShown_);
        look = origin + fwd * topAhead;
        wanted = look + Vec3(0, topHeight, 0) - fwd * topBack;
        // The view is almost straight down, so the street direction serves as up in place of the
        // vertical.
        up = fwd;
    } else {
        const float yaw = heading_ + orbitYaw_;
        const Vec3 fwd = flatForward(yaw);
        // The look point ignores the orbit yaw, so a drag swings the camera around a fixed point.
        look = origin + Vec3(0, lookHeight, 0) + flatForward(heading_) * lookAhead;
        const float rise = height - lookHeight;
        // Distance and rise become a radius and an angle so that orbiting keeps the camera equally
        // far away. By default the rise is 3.2, the radius about 13.4 and the elevation about 13.8
        // degrees. The minimum keeps the camera off the look point when both are zero.
        const float radius = std::max(0.5f, std::hypot(distance, rise));
        const float elevation =
            std::clamp(glm::degrees(std::atan2(rise, distance)) + orbitPitch_, kMinElevation, kMaxElevation);
        const float e = glm::radians(elevation);
        wanted = look - fwd * (radius * std::cos(e)) + Vec3(0, radius * std::sin(e), 0);
    }

    Vec3 pos = snap ? wanted : glm::mix(smoothPos_, wanted, follow(followSharpness, dt));
    smoothPos_ = pos;
    // Walls come first, because pulling the camera toward the look point can bring it inside the
    // bus's box, which the next step then lifts it out of.
    pos = keepInFrontOfWalls(t, look, pos);
    pos = keepOutOfBus(t, pos);
    if (shakeLeft_ > 0.0f && shakeSeconds > 0.0f) {
        // A quick judder that dies away: two sines per axis, out of step.
        const float k = shakeLeft_ / shakeSeconds;
        // Halfway through a full-strength shake the sideways reach is 0.35 * 0.5 = 0.175 m, and
        // the vertical reach 0.6 of that.
        const float a = shakeAmount * shakeStrength_ * k;
        const float ph = (shakeSeconds - shakeLeft_) * 60.0f;
        const Vec3 jolt(std::sin(ph * 1.1f) * a, std::sin(ph * 1.7f + 1.0f) * a * 0.6f, 0.0f);
        pos += Vec3(transform().right()) * jolt.x + Vec3(0, jolt.y, 0);
        shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    }
    transform().setPosition(pos);
    transform().lookAt(look, up);
}

void DrivingCamera::Snap() {
    if (Transform* t = followed()) {
        if (t->object()->id() != targetId_) {
            targetId_ = t->object()->id();
            measureTarget(*t);
        }
        place(*t, true, 0.0f);
        lastTargetPos_ = t->position();
        // -1 makes the next LateUpdate take the knock count as its starting point, so earlier
        // knocks do not shake the new view.
        impactsSeen_ = -1;
        placed_ = true;
    }
}

// Back on after another camera had the view: no swoop from wherever it was left.
void DrivingCamera::OnEnable() {
    placed_ = false;
    shakeLeft_ = 0.0f;
}

void DrivingCamera::LateUpdate() {
    // Runs even with nothing to follow, so that lifted fingers are still released.
    readOrbitDrags();
    Transform* t = followed();
    if (!t) return;
    bool snap = !placed_;
    if (t->object()->id() != targetId_) {
        targetId_ = t->object()->id();
        measureTarget(*t);
        snap = true;
    }
    if (glm::distance(t->position(), lastTargetPos_) > kJump) snap = true;
    if (auto* car = t->object()->GetComponent<CarController>()) {
        // Several knocks within one frame give one shake, at the latest one's strength; a knock
        // during a shake restarts it.
        if (impactsSeen_ >= 0 && car->impacts > impactsSeen_) {
            shakeLeft_ = shakeSeconds;
            shakeStrength_ = car->lastImpact;
        }
        impactsSeen_ = car->impacts;
    }
    place(*t, snap, Time::deltaTime());
    lastTargetPos_ = t->position();
    placed_ = true;
}

}  // namespace tb
