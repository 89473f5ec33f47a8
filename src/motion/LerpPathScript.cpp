/*
 * Moves an object in straight lines through an ordered list of point objects, and offers the
 * authoring steps that create, rename and remove those points. StartLerp records the start
 * position and begins one run or LerpLoop, which starts the next run once m_lerpFinished turns
 * true; in contact mode a matching touch starts a run that moves the touching object instead. The
 * run coroutines differ in whom they move and how they time it, and hand each stretch to segment,
 * which handles pausing and pace. An owner run needs the holder detached first, or the points
 * would travel with the owner.
 */
#include "motion/LerpPathScript.hpp"

#include "motion/LerpPointData.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <stdexcept>

using namespace tb;

// Members are listed one by one, so a new setting that is not added here takes its default in
// every copy. Points and holder are copied as plain pointers: at this stage the copy names the
// same objects as its source.
LerpPathScript::LerpPathScript(const LerpPathScript& o)
    : Component(o),
      m_numberOfPoints(o.m_numberOfPoints),
      m_numberOfPointsShownToPlayer(o.m_numberOfPointsShownToPlayer),
      m_lerpTime(o.m_lerpTime),
      m_speed(o.m_speed),
      m_backToObjectTime(o.m_backToObjectTime),
      m_dynamicTime(o.m_dynamicTime),
      m_seeLerpPointsAtRunTime(o.m_seeLerpPointsAtRunTime),
      m_pingPong(o.m_pingPong),
      m_loop(o.m_loop),
      m_lookAtNextPoint(o.m_lookAtNextPoint),
      m_actAsATrigger(o.m_actAsATrigger),
      m_targetTag(o.m_targetTag),
      m_pointSpawnerOffset(o.m_pointSpawnerOffset),
      m_LerpPoints(o.m_LerpPoints),
      m_dynamicPointTimes(o.m_dynamicPointTimes),
      m_pointTemplate(o.m_pointTemplate),
      LerpHolder(o.LerpHolder) {}

std::string LerpPathScript::pointName(int number) const {
    return object()->name + "_LerpPoint_" + std::to_string(number);
}

// False for null. An object whose destruction is pending counts as gone, so runs and authoring
// stop using it at once.
bool LerpPathScript::alive(const SceneObject* o) const {
    return o && object()->engine().alive(o) && !o->destroyPending();
}

// ---------------------------------------------------------------- authoring

SceneObject* LerpPathScript::newPoint(const Vec3& at, int number) {
    // Both checks come before Instantiate, so a failure leaves no half-made point; callers get
    // null and add nothing to their list.
    if (!m_pointTemplate) {
        logf("LerpPathScript on {}: no point template to make points from", object()->path());
        return nullptr;
    }
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder to put points under", object()->path());
        return nullptr;
    }
    SceneObject* p = Instantiate(m_pointTemplate, &LerpHolder->transform());
    if (!p) return nullptr;
    p->transform().setPosition(at);
    p->transform().setRotation(Quat(1, 0, 0, 0));
    p->name = pointName(number);
    return p;
}

// Finds points by their LerpPointData marker below the owner, not through m_LerpPoints, so points
// missing from the list go too. The holder has to hang under the owner for its points to be found.
void LerpPathScript::destroyPointObjects() {
    SceneObject* self = object();
    if (self->transform().childCount() == 0) return;
    std::vector<LerpPointData*> marks;
    self->GetComponentsInChildren(marks, true);
    std::vector<SceneObject*> doomed;
    for (LerpPointData* m : marks) doomed.push_back(m->object());
    for (SceneObject* o : doomed)
        if (alive(o) && !o->destroyPending()) self->engine().discard(o);
}

// Rebuilds the path from nothing. The points all land on one spot, owner position plus offset, and
// still have to be moved apart. The count is clamped here as well as in the registered range: 1500
// gives 1000 points, -3 gives none.
void LerpPathScript::SpawnPoints() {
    m_LerpPoints.clear();
    destroyPointObjects();
    const Vec3 at = transform().position() + m_pointSpawnerOffset;
    const int count = std::clamp(m_numberOfPoints, 0, kMaxPoints);
    for (int k = 1; k <= count; ++k)
        if (SceneObject* p = newPoint(at, k)) m_LerpPoints.push_back(p);
}

// Drops null and dead entries, then renumbers the rest in list order: if the second of three
// points is gone, the third becomes "_LerpPoint_2".
void LerpPathScript::Refresh() {
    std::vector<SceneObject*> kept;
    for (SceneObject* p : m_LerpPoints)
        if (alive(p) && !p->destroyPending()) kept.push_back(p);
    for (size_t i = 0; i < kept.size(); ++i) kept[i]->name = pointName(int(i) + 1);
    m_LerpPoints = std::move(kept);
    m_numberOfPoints = int(m_LerpPoints.size());
}

// Chains the new point onto the last one, or onto the owner if the list is empty or its last entry
// is gone. With the owner at the origin and offset (0, 0, 2), the first point lands at z = 2 and
// the second at z = 4.
void LerpPathScript::SpawnSingularPoint() {
    SceneObject* base = object();
    if (!m_LerpPoints.empty() && alive(m_LerpPoints.back())) base = m_LerpPoints.back();
    if (SceneObject* p = newPoint(base->transform().position() + m_pointSpawnerOffset, int(m_LerpPoints.size()) + 1))
        m_LerpPoints.push_back(p);
    m_numberOfPoints = m_numberOfPointsShownToPlayer = int(m_LerpPoints.size());
}

void LerpPathScript::RemoveSingularPoint() {
    if (m_LerpPoints.empty()) return;
    SceneObject* last = m_LerpPoints.back();
    if (alive(last) && !last->destroyPending()) object()->engine().discard(last);
    // The entry goes even if its object was already dead, so the list always shrinks by one.
    m_LerpPoints.pop_back();
    m_numberOfPoints = m_numberOfPointsShownToPlayer = int(m_LerpPoints.size());
}

// m_numberOfPoints keeps its value, so a later SpawnPoints makes that many points again.
void LerpPathScript::DeleteAll() {
    m_LerpPoints.clear();
    destroyPointObjects();
    m_numberOfPointsShownToPlayer = 0;
}

// A new entry holds 0 seconds, which on the way out means a jump straight to its point.
void LerpPathScript::AddNew() { m_dynamicPointTimes.push_back(TimeHolder{}); }

void LerpPathScript::Remove(int index) {
    if (index < 0 || index >= int(m_dynamicPointTimes.size())) {
        logf("LerpPathScript on {}: there is no time entry {} to remove", object()->path(), index);
        return;
    }
    m_dynamicPointTimes.erase(m_dynamicPointTimes.begin() + index);
}

// Ends a one-way run: centring the holder on the owner carries the whole path along. With points
// at z = 2 and 4 and the holder centred on an unrotated owner at z = 0, the run ends at z = 4 and
// the points move to z = 6 and 8, ready for the next lap.
void LerpPathScript::AttachHolderToParent() {
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder", object()->path());
        return;
    }
    LerpHolder->transform().setParent(&transform(), true);
    LerpHolder->transform().setLocalPosition(Vec3(0));
}

// Keeps the holder's place in the world instead of centring it, because a ping-pong run brings the
// owner back to where the path began.
void LerpPathScript::AttachHolderToParentPingPong() {
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder", object()->path());
        return;
    }
    LerpHolder->transform().setParent(&transform(), true);
}

void LerpPathScript::RemoveHolderFromParent() {
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder", object()->path());
        return;
    }
    LerpHolder->transform().setParent(nullptr, true);
}

void LerpPathScript::RemovePointsFromParent() {
    AttachPointOffsets.clear();
    for (SceneObject* p : m_LerpPoints) {
        if (!alive(p)) continue;
        // Read before the parent changes, while the position is still relative to it. Dead points
        // add no entry, so indexes here can differ from those in m_LerpPoints.
        AttachPointOffsets.push_back(p->transform().localPosition());
        p->transform().setParent(nullptr, true);
    }
}

// Parents the points to the owner and shifts them by the way it has come since m_startPoint. For
// an owner without a parent that went from z = 0 to 4, a point at z = 2 gets local z = -2, then -2
// + 4 = 2: as far ahead of the owner as before.
void LerpPathScript::AttachPointsToParent() {
    for (SceneObject* p : m_LerpPoints) {
        if (!alive(p)) continue;
        p->transform().setParent(&transform(), true);
        p->transform().setLocalPosition(p->transform().localPosition() + transform().localPosition() - m_startPoint);
    }
}

// The given transform lends only its local position; the points end up under this owner, not under
// it. The shift is made before the parent changes, so it counts in the point's old frame.
void LerpPathScript::AttachPointsToParent(Transform* parent) {
    if (!parent) {
        AttachPointsToParent();
        return;
    }
    for (SceneObject* p : m_LerpPoints) {
        if (!alive(p)) continue;
        p->transform().setLocalPosition(p->transform().localPosition() + parent->localPosition());
        p->transform().setParent(&transform(), true);
    }
}

void LerpPathScript::AttachPointsToParentPingPong() {
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder", object()->path());
        return;
    }
    for (SceneObject* p : m_LerpPoints)
        if (alive(p)) p->transform().setParent(&LerpHolder->transform(), true);
}

// ---------------------------------------------------------------- set-up and starting

void LerpPathScript::Start() {
    // Gives ping-pong runs a home even when no StartLerp comes first, as with SingularLerp or a
    // contact.
    m_startPoint = transform().position();
    if (m_seeLerpPointsAtRunTime) return;
    for (size_t i = 0; i < m_LerpPoints.size(); ++i) {
        SceneObject* p = m_LerpPoints[i];
        MeshRenderer* r = alive(p) ? p->GetComponent<MeshRenderer>() : nullptr;
        // The first point that is gone or has no renderer ends the hiding, so points after it keep
        // their look. The logged index counts from 0, point names from 1.
        if (!r) {
            logf("LerpPathScript on {}: point {} has no mesh renderer to hide", object()->path(), i);
            return;
        }
        r->setEnabled(false);
    }
}

void LerpPathScript::StartLerp() {
    m_startPoint = transform().position();
    if (m_loop) StartCoroutine(LerpLoop());
    else SingularLerp();
}

// Unlike StartLerp, this leaves m_startPoint alone: a ping-pong run started here returns to the
// position recorded last.
void LerpPathScript::SingularLerp() { startOwnerRun(); }

// False only when the holder is gone, which also ends LerpLoop. In contact mode it starts nothing
// yet returns true, so a loop idles until m_loop is cleared.
bool LerpPathScript::startOwnerRun() {
    if (m_actAsATrigger) return true;
    if (!alive(LerpHolder)) {
        logf("LerpPathScript on {}: no holder, so no run starts", object()->path());
        return false;
    }
    RemoveHolderFromParent();
    if (m_dynamicTime) StartCoroutine(DynamicTimeLerp(m_LerpPoints));
    else StartCoroutine(LerpWithGlobalTime(m_LerpPoints, m_lerpTime));
    return true;
}

// Clearing m_loop ends the loop at its next frame, but a run already going is its own coroutine
// and plays on to its end.
Routine LerpPathScript::LerpLoop() {
    for (;;) {
        if (!m_loop) co_return;
        if (m_lerpFinished) {
            // Cleared before the run starts, so the loop waits until that run sets it again.
            m_lerpFinished = false;
            if (!startOwnerRun()) co_return;
        }
        co_await NextFrame{};
    }
}

namespace {

// While a contact run moves an object, it is on this owner's list of riders, and its body (if it
// has one) follows its transform instead of fighting the run with gravity and contacts.
struct Ride {
    Engine& engine;
    std::vector<SceneObject*>& riders;
    SceneObject* obj;
    // Set only if this ride made the switch, so a body that was kinematic before stays kinematic
    // afterwards.
    bool madeKinematic = false;

    Ride(Engine& e, std::vector<SceneObject*>& r, SceneObject* o) : engine(e), riders(r), obj(o) {
        riders.push_back(obj);
        if (auto* body = obj->GetComponent<Rigidbody>(); body && !body->isKinematic()) {
            body->SetKinematic(true);
            madeKinematic = true;
        }
    }
    // Runs however the ride's coroutine ends, by return, by exception or by being destroyed. The
    // object may be dead by then, so it is checked before use; its velocities are zeroed so that
    // it leaves the path at rest.
    ~Ride() {
        riders.erase(std::remove(riders.begin(), riders.end(), obj), riders.end());
        if (!madeKinematic || !engine.alive(obj)) return;
        if (auto* body = obj->GetComponent<Rigidbody>()) {
            body->SetKinematic(false);
            body->setVelocity(Vec3(0));
            body->setAngularVelocity(Vec3(0));
        }
    }
    Ride(const Ride&) = delete;
    Ride& operator=(const Ride&) = delete;
};

}  // namespace

void LerpPathScript::contact(SceneObject* other) {
    if (!m_actAsATrigger || !other) return;
    if (other->tag != m_targetTag) return;
    // One run at a time per object: a second contact of an object already riding (another of its
    // colliders, or a bounce at the zone's edge) would start a second run fighting the first.
    if (std::find(riders_.begin(), riders_.end(), other) != riders_.end()) return;
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine frame, while captures would vanish with the lambda object when contact returns.
    // The guard lives in that frame too, so it spans the whole run.
    auto ride = [](LerpPathScript* self, SceneObject* obj) -> Routine {
        Ride guard(self->object()->engine(), self->riders_, obj);
        if (self->m_dynamicTime) co_await self->DynamicTimeLerpOtherObj(self->m_LerpPoints, obj);
        else co_await self->LerpWithGlobalTimeOtherObj(self->m_LerpPoints, self->m_lerpTime, obj);
    };
    StartCoroutine(ride(this, other));
}

void LerpPathScript::OnTriggerEnter(Collider* other) {
    if (other) contact(other->object());
}

void LerpPathScript::OnCollisionEnter(const Collision& c) { contact(c.object); }

// ---------------------------------------------------------------- runs

bool LerpPathScript::pointPosition(const std::vector<SceneObject*>& points, size_t i, Vec3& out) const {
    // The bound is tested first because callers pass the live list, which may have shrunk since
    // the last frame.
    if (i >= points.size() || !alive(points[i])) return false;
    out = points[i]->transform().position();
    return true;
}

void LerpPathScript::turn(SceneObject* mover, const Vec3& target, const Vec3& fallback) const {
    const Vec3 at = mover->transform().position();
    // A target on the mover itself gives no direction: face the fallback, or keep the facing.
    if (glm::length(target - at) >= 1e-6f) mover->transform().lookAt(target);
    else mover->transform().lookAt(fallback);
}

namespace {

[[noreturn]] void fail(const LerpPathScript& s, const std::string& what) {
    throw std::runtime_error("LerpPathScript on " + s.object()->path() + ": " + what);
}

}  // namespace

// Steps the mover from a toward *b once a frame until e, the time spent, reaches d. It need not
// end on b: with d = 2, speed 1 and frames of 0.5 s, progress goes 0, 0.25, 0.5, 0.75, and reaches
// 1 only if atMost admits e == d. Callers that need the exact spot set it themselves. b is read
// anew at each step, so what it points to must outlive the segment.
Routine LerpPathScript::segment(SceneObject* mover, Vec3 a, const Vec3* b, float d, bool atMost, bool checkMover) {
    float e = 0;
    // With d = 0 the atMost form still takes a step and waits a frame, while the strict form ends
    // at once without touching the mover.
    while (atMost ? e <= d : e < d) {
        // A paused frame neither counts as time nor writes a position, unlike a pace of 0, which
        // rewrites the same position every frame.
        if (m_pauseLerp) {
            co_await NextFrame{};
            continue;
        }
        if (checkMover && !alive(mover)) fail(*this, "the object it moves is gone");
        // Zero d is kept apart because 0 / 0 is not a number. Speed scales progress, not duration:
        // at 2 the mover arrives after half of d and waits out the rest, at 0.5 it is only halfway
        // when time runs out.
        const float f = d == 0 ? 0.0f : std::clamp(e / d * m_speed, 0.0f, 1.0f);
        mover->transform().setPosition(a + (*b - a) * f);
        e += Time::deltaTime() * std::clamp(pace, 0.0f, 1.0f);
        co_await NextFrame{};
    }
}

// Shares the time evenly: 2 s over 4 points is 0.5 s each. Ping-pong adds as many segments again
// for the way back, so it lasts about twice as long.
Routine LerpPathScript::LerpWithGlobalTime(std::vector<SceneObject*>& points, float time) {
    SceneObject* self = object();
    const size_t n = points.size();
    // m_lerpFinished is not set here, so LerpLoop waits instead of starting an empty run every
    // frame.
    if (n == 0) {
        logf("LerpPathScript on {}: no points to move through", self->path());
        AttachHolderToParentPingPong();
        co_return;
    }
    const float T = time / float(n);
    const std::vector<SceneObject*> walked = points;  // the forward pass walks the list as it was
    for (size_t i = 0; i < n; ++i) {
        // Other code can edit the live list while the run is suspended. Comparing pointers catches
        // added, removed or reordered points; a point that merely moved passes, and its position
        // is read as its segment begins.
        if (points != walked) fail(*this, "the point list changed during the run");
        Vec3 b;
        if (!pointPosition(points, i, b)) fail(*this, "point " + std::to_string(i) + " is missing");
        const Vec3 a = self->transform().position();
        if (m_lookAtNextPoint) turn(self, b, b);
        co_await segment(self, a, &b, T, true, false);
        // The last step may have stopped short, so the owner is put exactly on the point, from
        // which the next segment starts.
        self->transform().setPosition(b);
    }
    if (points != walked) fail(*this, "the point list changed during the run");
    if (!m_pingPong) {
        AttachHolderToParent();
        m_startPoint = self->transform().position();
        m_lerpFinished = true;
        co_return;
    }
    // Starts at n - 2 because the owner already stands on the last point: with 4 points it visits
    // 2, 1, 0, and with one it heads straight home. n is at least 1 here, so n - 1 cannot wrap.
    for (size_t k = n - 1; k-- > 0;) {
        Vec3 b;
        if (!pointPosition(points, k, b)) fail(*this, "point " + std::to_string(k) + " is missing");
        const Vec3 a = self->transform().position();
        if (m_lookAtNextPoint) turn(self, b, b);
        co_await segment(self, a, &b, T, true, false);
    }
    const Vec3 a = self->transform().position();
    // The target is the owner's own position, which gives no direction, so turn faces the
    // fallback, home.
    if (m_lookAtNextPoint) turn(self, a, m_startPoint);
    // Passes the member's address, so a change to m_startPoint during this leg moves the goal from
    // the next step on.
    co_await segment(self, a, &m_startPoint, T, true, false);
    // While looping, the holder stays detached and the next lap starts from wherever this one
    // stopped.
    if (!m_loop) {
        self->transform().setPosition(m_startPoint);
        AttachHolderToParentPingPong();
    }
    m_lerpFinished = true;
}

// Entry i of m_dynamicPointTimes times the segments toward point i in both directions. Times 1, 2,
// 3 give 1 + 2 + 3 s out and 2 + 1 s back, then m_backToObjectTime for the leg home.
Routine LerpPathScript::DynamicTimeLerp(std::vector<SceneObject*>& points) {
    SceneObject* self = object();
    if (points.empty()) {
        logf("LerpPathScript on {}: no points to move through", self->path());
        AttachHolderToParentPingPong();
        co_return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        logf("{}", m_dynamicPointTimes.size());
        // Too few entries stop the run only when it reaches the first point without one; surplus
        // entries are ignored.
        if (i >= m_dynamicPointTimes.size()) fail(*this, "no time for point " + std::to_string(i));
        Vec3 b;
        if (!pointPosition(points, i, b)) fail(*this, "point " + std::to_string(i) + " is missing");
        const Vec3 a = self->transform().position();
        if (m_lookAtNextPoint) turn(self, b, b);
        co_await segment(self, a, &b, m_dynamicPointTimes[i].m_time, false, false);
        self->transform().setPosition(b);
    }
    if (!m_pingPong) {
        AttachHolderToParent();
        m_startPoint = self->transform().position();
        m_lerpFinished = true;
        co_return;
    }
    for (size_t k = points.size() - 1; k-- > 0;) {
        if (k >= m_dynamicPointTimes.size()) fail(*this, "no time for point " + std::to_string(k));
        Vec3 b;
        if (!pointPosition(points, k, b)) fail(*this, "point " + std::to_string(k) + " is missing");
        const Vec3 a = self->transform().position();
        if (m_lookAtNextPoint) turn(self, b, b);
        co_await segment(self, a, &b, m_dynamicPointTimes[k].m_time, true, false);
    }
    const Vec3 a = self->transform().position();
    if (m_lookAtNextPoint) turn(self, a, m_startPoint);
    co_await segment(self, a, &m_startPoint, m_backToObjectTime, true, false);
    if (!m_loop) {
        self->transform().setPosition(m_startPoint);
        AttachHolderToParentPingPong();
    }
    m_lerpFinished = true;
}

// Contact form: the points are visited by objtomove, so the holder is not detached, and
// m_lerpFinished is left alone.
Routine LerpPathScript::LerpWithGlobalTimeOtherObj(std::vector<SceneObject*>& points, float time,
                                                   SceneObject* objtomove) {
    SceneObject* self = object();
    if (!alive(objtomove)) fail(*this, "no object to move");
    m_startPoint = self->transform().position();
    const size_t n = points.size();
    if (n == 0) {
        logf("LerpPathScript on {}: no points to move through", self->path());
        co_return;
    }
    const float T = time / float(n);
    const std::vector<SceneObject*> walked = points;
    for (size_t i = 0; i < n; ++i) {
        if (points != walked) fail(*this, "the point list changed during the run");
        Vec3 b;
        if (!pointPosition(points, i, b)) fail(*this, "point " + std::to_string(i) + " is missing");
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        const Vec3 a = objtomove->transform().position();
        if (m_lookAtNextPoint) turn(objtomove, b, b);
        co_await segment(objtomove, a, &b, T, false, true);
        // The object can die during the wait after segment's last check, so it is checked again
        // before the write.
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        objtomove->transform().setPosition(b);
    }
    if (points != walked) fail(*this, "the point list changed during the run");
    if (!m_pingPong) {
        m_startPoint = self->transform().position();
        co_return;
    }
    // Starts at the last point, where the object already stands, so it first rests there for one
    // T: 4 points give 3, 2, 1, 0.
    for (size_t k = n; k-- > 0;) {
        Vec3 b;
        if (!pointPosition(points, k, b)) fail(*this, "point " + std::to_string(k) + " is missing");
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        const Vec3 a = objtomove->transform().position();
        if (m_lookAtNextPoint) turn(objtomove, b, b);
        co_await segment(objtomove, a, &b, T, false, true);
    }
    const Vec3 a = self->transform().position();
    if (m_lookAtNextPoint && alive(objtomove)) turn(objtomove, a, a);
    // This leg acts on the owner; objtomove stays near the first point. The contact's ride lasts
    // until the leg is over.
    co_await segment(self, a, &m_startPoint, T, false, false);
}

// Does not record m_startPoint on entry, so the closing leg takes the owner to the value left by
// Start, StartLerp or an earlier run.
Routine LerpPathScript::DynamicTimeLerpOtherObj(std::vector<SceneObject*>& points, SceneObject* objtomove) {
    SceneObject* self = object();
    if (!alive(objtomove)) fail(*this, "no object to move");
    if (points.empty()) {
        logf("LerpPathScript on {}: no points to move through", self->path());
        co_return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        logf("{}", m_dynamicPointTimes.size());
        if (i >= m_dynamicPointTimes.size()) fail(*this, "no time for point " + std::to_string(i));
        Vec3 b;
        if (!pointPosition(points, i, b)) fail(*this, "point " + std::to_string(i) + " is missing");
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        const Vec3 a = objtomove->transform().position();
        if (m_lookAtNextPoint) turn(objtomove, b, b);
        co_await segment(objtomove, a, &b, m_dynamicPointTimes[i].m_time, false, true);
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        objtomove->transform().setPosition(b);
    }
    if (!m_pingPong) {
        m_startPoint = self->transform().position();
        co_return;
    }
    // Skips the last point, so there is no rest at the far end as in the global-time form.
    for (size_t k = points.size() - 1; k-- > 0;) {
        if (k >= m_dynamicPointTimes.size()) fail(*this, "no time for point " + std::to_string(k));
        Vec3 b;
        if (!pointPosition(points, k, b)) fail(*this, "point " + std::to_string(k) + " is missing");
        if (!alive(objtomove)) fail(*this, "the object it moves is gone");
        const Vec3 a = objtomove->transform().position();
        if (m_lookAtNextPoint) turn(objtomove, b, b);
        co_await segment(objtomove, a, &b, m_dynamicPointTimes[k].m_time, false, true);
    }
    const Vec3 a = self->transform().position();
    if (m_lookAtNextPoint && alive(objtomove)) turn(objtomove, a, a);
    co_await segment(self, a, &m_startPoint, m_backToObjectTime, false, false);
    if (!m_loop) self->transform().setPosition(m_startPoint);
}

// ---------------------------------------------------------------- registration

namespace tb {

// Authored as {"m_time": seconds}.
template <>
struct FieldCodec<TimeHolder> {
    static std::string load(TimeHolder& out, const json& j, LoadContext& ctx) {
        if (!j.is_object()) return "expected {\"m_time\": seconds}, got " + jsonTypeName(j);
        // A misspelled key is reported rather than silently leaving the time at 0.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "m_time") return "unknown field \"" + it.key() + "\" of a time entry";
        // Resets first, so an entry without m_time means 0 seconds and not the old value.
        out = TimeHolder{};
        if (auto it = j.find("m_time"); it != j.end()) return FieldCodec<float>::load(out.m_time, *it, ctx);
        return {};
    }
    static Value get(const TimeHolder& v) { return Value(v.m_time); }
    static std::string set(TimeHolder&, const Value& v) { return "a time entry cannot be set from " + v.describe(); }
};

}  // namespace tb

// A new setting needs a line here as well as one in the copy constructor.
TB_REGISTER_TYPE(LerpPathScript) {
    TB_FIELD(m_numberOfPoints);
    t.range("m_numberOfPoints", 0, kMaxPoints);
    TB_FIELD(m_numberOfPointsShownToPlayer);
    t.range("m_numberOfPointsShownToPlayer", 0, kMaxPoints);
    TB_FIELD(m_lerpTime);
    // The lower bound is above 0, so the per-point share in global-time runs stays positive.
    t.range("m_lerpTime", kMinSegmentTime, kMaxRunTime);
    TB_FIELD(m_speed);
    TB_FIELD(m_backToObjectTime);
    t.range("m_backToObjectTime", 0, kMaxRunTime);
    TB_FIELD(m_dynamicTime);
    TB_FIELD(m_seeLerpPointsAtRunTime);
    TB_FIELD(m_pingPong);
    TB_FIELD(m_loop);
    TB_FIELD(m_lookAtNextPoint);
    TB_FIELD(m_actAsATrigger);
    TB_FIELD(m_targetTag);
    TB_FIELD(m_pointSpawnerOffset);
    TB_FIELD(m_LerpPoints);
    TB_FIELD(m_dynamicPointTimes);
    TB_FIELD(m_pointTemplate);
    TB_FIELD(LerpHolder);
    // Run state, for scripts to watch.
    TB_FIELD(m_startPoint);
    TB_FIELD(m_lerpFinished);
    TB_FIELD(m_pauseLerp);
    TB_FIELD(pace);
    TB_OP(SpawnPoints);
    TB_OP(Refresh);
    TB_OP(SpawnSingularPoint);
    TB_OP(RemoveSingularPoint);
    TB_OP(DeleteAll);
    TB_OP(AddNew);
    TB_OP(Remove);
    TB_OP(AttachHolderToParent);
    TB_OP(AttachHolderToParentPingPong);
    TB_OP(RemoveHolderFromParent);
    TB_OP(RemovePointsFromParent);
    // The method is overloaded, so the cast picks the form with a parameter; a null argument there
    // reaches the other form.
    t.op("AttachPointsToParent",
         static_cast<void (LerpPathScript::*)(Transform*)>(&LerpPathScript::AttachPointsToParent));
    TB_OP(AttachPointsToParentPingPong);
    TB_OP(StartLerp);
    TB_OP(SingularLerp);
    TB_OP(ToggleLerp);
}
