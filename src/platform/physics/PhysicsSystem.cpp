/*
 * Mirrors the scene's colliders and rigidbodies into a Bullet world and turns its contacts into
 * component messages. A component gets a record (BodyRec or ColliderRec) when first enabled, which
 * outlives disabling and goes in forget(). Changes mostly raise dirty flags or join a queue, and
 * refresh() and sync() later rebuild what is affected. A step runs sync(), steps the world, writes
 * dynamic poses back to the transforms and then collects contacts, in that order. Solids under a
 * body become children of its compound shape, while static solids and triggers get a Bullet object
 * of their own.
 */
#include "platform/physics/PhysicsSystem.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tb {
namespace {

// Broadphase groups. Static solids and body-less zones never meet each other (neither has a
// body, so nothing would be reported and nothing would move).
enum Group : int {
    kStatic = 1,
    kDynamic = 2,
    kKinematic = 4,
    kBodyTrigger = 8,
    kStaticTrigger = 16,
    kAll = 31,
};
int maskOf(int group) {
    if (group == kStatic || group == kStaticTrigger) return kDynamic | kKinematic | kBodyTrigger;
    return kAll;
}

// Stored as Bullet's user index, it tells whether an object's user pointer holds a ColliderRec or
// a BodyRec. Both must be set together, because the broadphase filter and colliderOf() cast the
// pointer on the strength of it.
enum UserKind : int { kKindCollider = 1, kKindBody = 2 };

// Resting solids hover within a few millimetres of each other; zones must really overlap.
constexpr float kContactSlop = 0.01f;

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The local poses along a transform's parent chain, to notice cheaply when anything moved it.
// A copy of a chain of transforms from one up to (not including) `stop`: each level's transform
// and its change counter. Comparing it costs a few integer compares per level, and nothing
// needs working out while nothing moves.
struct Chain {
    struct Level {
        const Transform* t;
        uint64_t version;
    };
    // Most chains are a few levels deep; those stay inside the record, so comparing one reads
    // no memory of its own beyond the transforms.
    static constexpr size_t kNear = 6;
    std::array<Level, kNear> near{};
    std::vector<Level> far;  // the levels past kNear
    size_t count = 0;
    bool valid = false;

    const Level& at(size_t i) const { return i < kNear ? near[i] : far[i - kNear]; }
    void take(const Transform* from, const Transform* stop) {
        count = 0;
        far.clear();
        for (const Transform* t = from; t && t != stop; t = t->parent(), ++count) {
            const Level l{t, t->version()};
            if (count < kNear) near[count] = l;
            else far.push_back(l);
        }
        valid = true;
    }
    enum Status { Same, Moved, Reparented };
    // Reparented wins over Moved, so the walk goes on after a changed counter. The pointer test
    // comes before anything is read from t, which may be null when the chain got shorter; after
    // the loop t must have arrived at `stop`, or the chain got longer. With the chain A, B
    // recorded, finding A, C gives Reparented even if A also moved.
    Status compare(const Transform* from, const Transform* stop) const {
        if (!valid) return Reparented;
        const Transform* t = from;
        Status s = Same;
        for (size_t i = 0; i < count; ++i) {
            const Level& l = at(i);
            if (t != l.t || t == stop) return Reparented;
            if (t->version() != l.version) s = Moved;
            t = t->parent();
        }
        return t == stop ? s : Reparented;
    }
};

struct ShapeParams {
    ColliderShape kind = ColliderShape::Box;
    Vec3 center{0};
    Vec3 dims{0};  // box size; sphere radius in x; capsule radius, height, direction
    Vec3 scale{1};
    bool operator==(const ShapeParams&) const = default;
};

// The shape as authored on the collider, without the scale its transforms give it.
ShapeParams fieldsOf(const Collider& c) {
    ShapeParams p;
    p.kind = c.shape();
    p.center = c.center();
    switch (p.kind) {
        case ColliderShape::Box: p.dims = static_cast<const BoxCollider&>(c).size(); break;
        case ColliderShape::Sphere: p.dims = {static_cast<const SphereCollider&>(c).radius(), 0, 0}; break;
        case ColliderShape::Capsule: {
            auto& k = static_cast<const CapsuleCollider&>(c);
            p.dims = {k.radius(), k.height(), float(k.direction())};
            break;
        }
    }
    return p;
}

ShapeParams paramsOf(const Collider& c) {
    ShapeParams p = fieldsOf(c);
    p.scale = glm::abs(c.object()->transform().lossyScale());
    return p;
}

}  // namespace

// The record of one Rigidbody. `active` follows the component being enabled, while `inWorld` says
// whether Bullet's world holds the body at present. `solids` points at records owned by
// colliders_, and its order after a rebuild is the child order of the compound.
struct PhysicsSystem::BodyRec {
    Rigidbody* rb = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> solids;
    Chain chain;
    bool active = false;
    bool inWorld = false;
    bool shapeDirty = true;
    bool queued = false;  // in changedBodies_
    // What the Bullet body was last configured with.
    bool kinematic = false, gravity = true;
    float mass = 1, drag = 0, angularDrag = 0;
    Vec3 com{0};
    int freeze = 0;
};

// The record of one Collider. `active` means enabled, and `attached` means it has a place in the
// physics: through `object`, or in its owner's compound (at first only waiting for it). `chain`
// reaches up to the owner's transform for a solid on a body, and to the root for a collider with
// its own object.
struct PhysicsSystem::ColliderRec {
    Collider* c = nullptr;
    uint64_t serial = 0;
    bool active = false;
    bool attached = false;
    bool queued = false;  // in changedColliders_
    BodyRec* owner = nullptr;
    bool trigger = false;
    ShapeParams built;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static solids and every trigger
    int child = -1;                             // index in the owner's compound
    Chain chain;
    Chain scaleChain;  // up to the root, as it was when `built.scale` was last checked
};

PhysicsSystem& PhysicsSystem::of(Engine& engine) {
    if (auto* s = find(engine)) return *s;
    auto s = std::make_unique<PhysicsSystem>();
    auto* raw = s.get();
    engine.addSubsystem(std::move(s));
    return *raw;
}

PhysicsSystem* PhysicsSystem::find(const Engine& engine) { return engine.subsystem<PhysicsSystem>(); }

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<PhysicsWorld>()) { configureWorld(); }

void PhysicsSystem::configureWorld() {
    // Only bodies that move need new bounds each step; static colliders that the game moves are
    // updated one by one when they do.
    world_->bullet().setForceUpdateAllAabbs(false);
    struct SameBodyFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // A filter callback takes the place of Bullet's own group and mask test, so both
            // directions of it are repeated here.
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            // A body's own zones and solids never report against each other.
            auto ownerOf = [](btBroadphaseProxy* p) -> const void* {
                auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
                if (o->getUserIndex() == kKindBody) return o->getUserPointer();
                if (o->getUserIndex() == kKindCollider) return static_cast<ColliderRec*>(o->getUserPointer())->owner;
                return nullptr;
            };
            const void* a = ownerOf(p0);
            return !a || a != ownerOf(p1);
        }
    };
    static SameBodyFilter filter;
    world_->bullet().getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsSystem::~PhysicsSystem() {
    auto& w = world_->bullet();
    for (auto& r : colliders_)
        if (r->object && r->attached) w.removeCollisionObject(r->object.get());
    for (auto& b : bodies_)
        if (b->inWorld) w.removeRigidBody(b->body.get());
}

PhysicsWorld& PhysicsSystem::world() { return *world_; }

// Starts the new scene with a fresh world when the old one is fully empty. Bullet's count alone is
// not enough: a solid on a body has no Bullet object, so after its body was disabled it can still
// be attached while Bullet holds nothing.
void PhysicsSystem::beforeSceneWakes(Scene&, bool replacing) {
    // Bullet's broadphase numbers every object it has ever held and orders its pairs by those
    // numbers, so an emptied world still remembers the scenes before.
    if (!replacing || world_->bullet().getNumCollisionObjects() != 0) return;
    for (auto& r : colliders_)
        if (r->attached) return;
    for (auto& b : bodies_)
        if (b->inWorld) return;
    world_ = std::make_unique<PhysicsWorld>();
    configureWorld();
}

// ---- lifecycle

void PhysicsSystem::bodyEnabled(Rigidbody* rb) {
    BodyRec*& slot = bodyIndex_[rb];
    if (!slot) {
        auto b = std::make_unique<BodyRec>();
        b->rb = rb;
        b->serial = nextSerial_++;
        slot = b.get();
        bodies_.push_back(std::move(b));
    }
    slot->active = true;
    slot->chain.valid = false;
    structureDirty_ = true;
    // Its settings may have changed while it was off.
    bodyChanged(rb);
}

void PhysicsSystem::bodyDisabled(Rigidbody* rb) {
    auto it = bodyIndex_.find(rb);
    if (it == bodyIndex_.end()) return;
    BodyRec& b = *it->second;
    b.active = false;
    removeBodyFromWorld(b);
    structureDirty_ = true;
}

void PhysicsSystem::colliderEnabled(Collider* c) {
    ColliderRec*& slot = colliderIndex_[c];
    if (!slot) {
        auto r = std::make_unique<ColliderRec>();
        r->c = c;
        r->serial = nextSerial_++;
        slot = r.get();
        colliders_.push_back(std::move(r));
    }
    slot->active = true;
    structureDirty_ = true;
}

void PhysicsSystem::colliderDisabled(Collider* c) {
    auto it = colliderIndex_.find(c);
    if (it == colliderIndex_.end()) return;
    ColliderRec& r = *it->second;
    r.active = false;
    // Detaching comes first, so the collider is out of Bullet's world by the time handlers run.
    // remove() returns copies of the pairs it dropped, so a handler may disable further colliders
    // while this loop goes on.
    detach(r);
    // The collider is gone from the world, so whatever it overlapped has been left.
    for (const auto& p : pairs_.remove(c)) deliver(p, Message::Exit);
}

// Only queues the record; sync() compares the fields before the next step, so several writes in
// one frame cost one look. A collider without a record needs nothing, as attach() reads its fields
// afresh.
void PhysicsSystem::colliderChanged(Collider* c) {
    auto it = colliderIndex_.find(c);
    if (it == colliderIndex_.end() || it->second->queued) return;
    it->second->queued = true;
    changedColliders_.push_back(it->second);
}

void PhysicsSystem::bodyChanged(Rigidbody* rb) {
    auto it = bodyIndex_.find(rb);
    if (it == bodyIndex_.end() || it->second->queued) return;
    it->second->queued = true;
    changedBodies_.push_back(it->second);
}

void PhysicsSystem::onComponentDestroyed(Component* c) { forget(c); }

// Reached from onComponentDestroyed() and from the Collider destructor; whichever comes second
// finds no record and returns. Unlike colliderDisabled() it drops the pairs without sending Exit.
// The queues and the world hold raw pointers, so those are cleared before the record is freed.
void PhysicsSystem::forget(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c)) {
        auto it = colliderIndex_.find(col);
        if (it == colliderIndex_.end()) return;
        ColliderRec* r = it->second;
        if (r->queued) std::erase(changedColliders_, r);
        detach(*r);
        pairs_.forget(col);
        colliderIndex_.erase(it);
        colliders_.erase(std::remove_if(colliders_.begin(), colliders_.end(), [r](auto& p) { return p.get() == r; }),
                         colliders_.end());
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
        auto it = bodyIndex_.find(rb);
        if (it == bodyIndex_.end()) return;
        BodyRec* b = it->second;
        if (b->queued) std::erase(changedBodies_, b);
        removeBodyFromWorld(*b);
        // The solids are unhooked by hand because detach() would erase from this same list while
        // it is being walked. Marked as not attached, they are attached again by the next
        // structure rebuild.
        for (ColliderRec* s : b->solids) {
            s->attached = false;
            s->owner = nullptr;
            s->child = -1;
        }
        // What still names this body as owner now are its zones, which have Bullet objects of
        // their own to remove.
        for (auto& r : colliders_)
            if (r->owner == b) detach(*r);
        bodyIndex_.erase(it);
        bodies_.erase(std::remove_if(bodies_.begin(), bodies_.end(), [b](auto& p) { return p.get() == b; }),
                      bodies_.end());
        structureDirty_ = true;
    }
}

void PhysicsSystem::removeBodyFromWorld(BodyRec& b) {
    if (b.inWorld) world_->bullet().removeRigidBody(b.body.get());
    b.inWorld = false;
}

// ---- building

void PhysicsSystem::buildShape(ColliderRec& r) {
    const ShapeParams p = paramsOf(*r.c);
    const Vec3 s = p.scale;
    std::unique_ptr<btCollisionShape> shape;
    switch (p.kind) {
        case ColliderShape::Box: {
            // Bullet takes half sizes, and a flat or zero side is raised to 0.001. The margin
            // below is half the thinnest half size, at most 0.04: a box 0.02 thick has a half size
            // of 0.01 and a margin of 0.005, while a cube of 1 gets 0.04.
            const Vec3 h = glm::max(glm::abs(p.dims * s) * 0.5f, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(bt(h));
            // Bullet keeps a box's outer size but rounds its corners by the margin; thin boxes
            // need a thinner margin.
            box->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
            shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            shape = std::make_unique<btSphereShape>(std::max(1e-3f, p.dims.x * std::max(s.x, std::max(s.y, s.z))));
            break;
        case ColliderShape::Capsule: {
            const int axis = std::clamp(int(p.dims.z), 0, 2);
            const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float radius = std::max(1e-3f, p.dims.x * across);
            // Bullet wants the length between the cap centres, not end to end. Height 2 with
            // radius 0.5 gives 1; height 0.8 with the same radius would give -0.2, is held at 0
            // and leaves a sphere.
            const float middle = std::max(0.0f, p.dims.y * s[axis] - 2.0f * radius);
            if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(radius, middle);
            else if (axis == 2) shape = std::make_unique<btCapsuleShapeZ>(radius, middle);
            else shape = std::make_unique<btCapsuleShape>(radius, middle);
            break;
        }
    }
    r.shape = std::move(shape);
    r.built = p;
}

// The collider's own frame in the world: its object's pose moved by the scaled centre.
static btTransform colliderPose(const Collider& c) {
    const Transform& t = c.object()->transform();
    const Quat rot = t.rotation();
    btTransform x;
    // The scale keeps its sign here, so a centre at x = 1 under a scale of -2 lies at -2, on the
    // mirrored side.
    x.setOrigin(bt(t.position() + rot * (c.center() * t.lossyScale())));
    x.setRotation(bt(rot));
    return x;
}

// Where the body's Bullet frame sits: at the centre of mass, turned like the object.
static btTransform bodyPose(const Rigidbody& rb) {
    const Transform& t = rb.object()->transform();
    const Quat rot = t.rotation();
    btTransform x;
    x.setOrigin(bt(t.position() + rot * rb.centerOfMass()));
    x.setRotation(bt(rot));
    return x;
}

// Takes the collider out of the world or out of its body's compound but keeps the built shape, so
// that attach() can use it again when its parameters have not changed. Does nothing when it is not
// attached.
void PhysicsSystem::detach(ColliderRec& r) {
    if (!r.attached) return;
    if (r.object) {
        world_->bullet().removeCollisionObject(r.object.get());
        r.object.reset();
    }
    if (r.owner && r.child >= 0) {
        BodyRec& b = *r.owner;
        b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), &r), b.solids.end());
        // The shape may be freed before the body is rebuilt, for example in forget(), so the old
        // compound must not keep pointing at it.
        if (b.compound) b.compound->removeChildShape(r.shape.get());
        b.shapeDirty = true;
    }
    r.child = -1;
    r.owner = nullptr;
    r.attached = false;
}

void PhysicsSystem::attach(ColliderRec& r, BodyRec* owner) {
    if (!r.shape || !(r.built == paramsOf(*r.c))) buildShape(r);
    // Set before anything is added to Bullet, since the broadphase filter reads the owner through
    // the user pointer as soon as pairs can form.
    r.owner = owner;
    r.trigger = r.c->isTrigger();
    r.attached = true;
    r.chain.valid = false;
    // A solid on a body gets no object of its own. It waits in the owner's list until refresh()
    // calls rebuildBody(), which makes it a child and takes its chain.
    if (owner && !r.trigger) {
        owner->solids.push_back(&r);
        owner->shapeDirty = true;
        return;
    }
    // Static solids are bodies of no mass, so wheels and other bodies can stand on them.
    if (!owner && !r.trigger) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, r.shape.get());
        // Bullet multiplies the friction of both sides, so a body (0.6) on static ground slides
        // with 0.6, and two bodies on each other with 0.36.
        info.m_friction = 1.0f;
        r.object = std::make_unique<btRigidBody>(info);
    } else {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
    }
    btCollisionObject& o = *r.object;
    o.setUserIndex(kKindCollider);
    o.setUserPointer(&r);
    o.setWorldTransform(colliderPose(*r.c));
    int group = kStatic;
    if (r.trigger) {
        o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                            (owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        group = owner ? kBodyTrigger : kStaticTrigger;
    }
    // Zones that ride on a body move every step; everything else sleeps until the game moves it.
    o.forceActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (auto* body = btRigidBody::upcast(&o)) world_->bullet().addRigidBody(body, group, maskOf(group));
    else world_->bullet().addCollisionObject(&o, group, maskOf(group));
    // addRigidBody wakes static bodies up as it pleases; put them back to sleep.
    o.forceActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    r.chain.take(&r.c->object()->transform(), nullptr);
}

void PhysicsSystem::rebuildStructure() {
    structureDirty_ = false;
    std::unordered_map<const SceneObject*, BodyRec*> byObject;
    for (auto& b : bodies_)
        if (b->active) byObject[b->rb->object()] = b.get();
    for (auto& rp : colliders_) {
        ColliderRec& r = *rp;
        if (!r.active) continue;
        BodyRec* owner = nullptr;
        for (const SceneObject* o = r.c->object(); o; o = o->parent()) {
            auto it = byObject.find(o);
            if (it != byObject.end()) {
                owner = it->second;
                break;
            }
        }
        // A collider whose owner, kind and parameters are as before is left alone, so it keeps its
        // Bullet object and its running contacts.
        const bool changed =
            !r.attached || owner != r.owner || r.trigger != r.c->isTrigger() || !(r.built == paramsOf(*r.c));
        if (!changed) continue;
        detach(r);
        attach(r, owner);
    }
}

void PhysicsSystem::rebuildBody(BodyRec& b) {
    b.shapeDirty = false;
    const bool wasInWorld = b.inWorld;
    removeBodyFromWorld(b);
    std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
    auto compound = std::make_unique<btCompoundShape>();
    const btTransform frameInv = bodyPose(*b.rb).inverse();
    const Transform* bodyT = &b.rb->object()->transform();
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec& s = *b.solids[i];
        compound->addChildShape(frameInv * colliderPose(*s.c), s.shape.get());
        s.child = int(i);
        // The chain stops below the body's transform, so moving the body itself does not call for
        // a new compound.
        s.chain.take(&s.c->object()->transform(), bodyT);
    }
    // A body with no solid colliders (a walker carrying only a zone, say) collides with nothing;
    // an empty compound would have no bounds at all, which Bullet rejects.
    static btEmptyShape nothing;
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(&nothing) : compound.get();
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass(), nullptr, shape);
        info.m_friction = 0.6f;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
        b.body->setWorldTransform(bodyPose(*b.rb));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.body->setLinearVelocity(bt(b.rb->pendingVelocity_));
        b.body->setAngularVelocity(bt(b.rb->pendingAngularVelocity_));
        // Taking the chain now makes the following sync() find the body unmoved; otherwise a
        // dynamic body would be placed again as a teleport and lose the velocities just set.
        b.chain.take(bodyT, nullptr);
    } else {
        b.body->setCollisionShape(shape);
    }
    // The old compound is freed here, which is possible only because the body already points at
    // the new shape.
    b.compound = std::move(compound);
    // Done before the body is added as well, because Bullet looks at its static and kinematic
    // flags while adding it.
    configureBody(b);
    if (wasInWorld || b.active) {
        const int group = b.kinematic ? kKinematic : kDynamic;
        world_->bullet().addRigidBody(b.body.get(), group, maskOf(group));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
        configureBody(b);  // adding a body resets its gravity
    }
}

void PhysicsSystem::configureBody(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic();
    b.gravity = rb.useGravity();
    // Bullet takes a mass of 0 as immovable, so a dynamic body keeps at least 0.0001.
    // applySettings() compares with the same floor, or a mass of 0 would look changed on each
    // call.
    b.mass = std::max(rb.mass(), 1e-4f);
    b.drag = rb.drag();
    b.angularDrag = rb.angularDrag();
    b.com = rb.centerOfMass();
    b.freeze = rb.freezeMask();
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);  // setMassProps marked it static; it is not
    } else {
        btVector3 inertia(1, 1, 1);
        // Without solids there is no shape to work the inertia out from, so each axis gets 0.4 of
        // the mass: a mass of 2 gives 0.8.
        if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
        else inertia *= b.mass * 0.4f;
        body.setCollisionFlags(flags);
        body.setMassProps(b.mass, inertia);
        body.updateInertiaTensor();
    }
    body.setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
    const bool gravity = b.gravity && !b.kinematic;
    body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Set after the mass, since Bullet stores gravity as a force worked out from the mass at this
    // moment. The flag above keeps addRigidBody() from giving world gravity to a body that wants
    // none.
    body.setGravity(btVector3(0, gravity ? PhysicsWorld::kGravity : 0.0f, 0));
    body.setLinearFactor(
        btVector3(rb.freezePositionX() ? 0 : 1, rb.freezePositionY() ? 0 : 1, rb.freezePositionZ() ? 0 : 1));
    body.setAngularFactor(
        btVector3(rb.freezeRotationX() ? 0 : 1, rb.freezeRotationY() ? 0 : 1, rb.freezeRotationZ() ? 0 : 1));
}

void PhysicsSystem::applySettings(BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    const int freeze = rb.freezeMask();
    if (rb.centerOfMass() != b.com) b.shapeDirty = true;
    if (b.shapeDirty) {
        rebuildBody(b);
        return;
    }
    if (rb.isKinematic() != b.kinematic) {
        // Changing kind moves the body between broadphase groups.
        removeBodyFromWorld(b);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->clearForces();
        b.body->setWorldTransform(bodyPose(rb));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.shapeDirty = false;
        rebuildBody(b);
        return;
    }
    if (rb.useGravity() != b.gravity || std::max(rb.mass(), 1e-4f) != b.mass || rb.drag() != b.drag ||
        rb.angularDrag() != b.angularDrag || freeze != b.freeze)
        configureBody(b);
}

void PhysicsSystem::placeBodyFromTransform(BodyRec& b, bool teleport) {
    btRigidBody& body = *b.body;
    body.setWorldTransform(bodyPose(*b.rb));
    // A kinematic body keeps its old interpolation pose: Bullet works its velocity out from the
    // way between that pose and the new one, which lets it push what it touches. A teleport sets
    // both alike, so the jump gives no speed.
    if (teleport) {
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
    }
    if (b.inWorld) world_->bullet().updateSingleAabb(&body);
}

void PhysicsSystem::refresh() {
    // Goes first, because attaching and detaching solids marks the bodies that the loop then
    // rebuilds.
    if (structureDirty_) rebuildStructure();
    for (auto& b : bodies_)
        if (b->active && (b->shapeDirty || !b->body)) rebuildBody(*b);
}

bool PhysicsSystem::sameScale(ColliderRec& r) {
    // The world scale is worked out again only when a transform on the way to the root changed.
    // A collider with an object of its own keeps its chain up to the root, taken when its scale
    // was last right: if nothing on it changed since, neither did the scale.
    const Transform* t = &r.c->object()->transform();
    if (r.object && r.chain.compare(t, nullptr) == Chain::Same) return true;
    if (r.scaleChain.compare(t, nullptr) == Chain::Same) return true;
    // Taken before the comparison, so an object that only moved is cheap again on the next call.
    // It also means a changed scale is reported once; sync() answers by marking the structure
    // dirty.
    r.scaleChain.take(t, nullptr);
    return glm::abs(t->lossyScale()) == r.built.scale;
}

// Brings Bullet up to date with the scene before a step. Rebuilding comes before settings and
// poses, as those are applied only to bodies that are in the world. After that, only what moved is
// placed.
void PhysicsSystem::sync() {
    // Colliders whose fields changed since the last step (their setters said so).
    for (ColliderRec* r : changedColliders_) {
        r->queued = false;
        if (!r->active || !r->attached) continue;  // read afresh when attached
        ShapeParams now = fieldsOf(*r->c);
        now.scale = r->built.scale;
        if (r->trigger != r->c->isTrigger() || !(now == r->built)) structureDirty_ = true;
    }
    changedColliders_.clear();
    // Colliders whose scale or parents changed need building again.
    for (auto& rp : colliders_) {
        ColliderRec& r = *rp;
        if (!r.active || !r.attached) continue;
        if (!sameScale(r)) structureDirty_ = true;
        else if (r.owner && !r.trigger) {
            const Transform* bodyT = &r.owner->rb->object()->transform();
            // A solid that moved inside its body only needs a new child pose, so its body is
            // rebuilt; a new parent may mean another owner, so the whole structure is looked at.
            switch (r.chain.compare(&r.c->object()->transform(), bodyT)) {
                case Chain::Same: break;
                case Chain::Moved: r.owner->shapeDirty = true; break;
                case Chain::Reparented: structureDirty_ = true; break;
            }
        }
    }
    refresh();

    for (BodyRec* b : changedBodies_) {
        b->queued = false;
        if (b->active && b->inWorld) applySettings(*b);
    }
    changedBodies_.clear();
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.active || !b.inWorld) continue;
        const Transform* t = &b.rb->object()->transform();
        if (b.chain.compare(t, nullptr) != Chain::Same) {
            // Kinematic bodies follow their transform; a dynamic body placed by its transform
            // jumps there and starts again at rest.
            placeBodyFromTransform(b, !b.kinematic);
            b.chain.take(t, nullptr);
        }
    }

    for (auto& rp : colliders_) {
        ColliderRec& r = *rp;
        if (!r.active || !r.object) continue;
        const Transform* t = &r.c->object()->transform();
        const auto status = r.chain.compare(t, nullptr);
        if (status == Chain::Same) continue;
        if (status == Chain::Reparented) {
            // It may have come under a body now; rebuilt before the next step.
            structureDirty_ = true;
        }
        r.object->setWorldTransform(colliderPose(*r.c));
        if (auto* body = btRigidBody::upcast(r.object.get()))
            body->setInterpolationWorldTransform(body->getWorldTransform());
        world_->bullet().updateSingleAabb(r.object.get());
        r.chain.take(t, nullptr);
    }
    if (structureDirty_) refresh();
}

// ---- stepping

void PhysicsSystem::physicsStep(float dt) {
    using P = FrameProfile;
    {
        P::Scope s(profile, P::PhysicsSync);
        sync();
    }
    {
        P::Scope s(profile, P::PhysicsStep);
        world_->step(dt);
    }
    ++steps_;
    {
        P::Scope s(profile, P::PhysicsWriteBack);
        // Comes before the contacts, so message handlers see the transforms of this step.
        writeBack();
    }
    P::Scope s(profile, P::PhysicsContacts);
    collect();
}

void PhysicsSystem::writeBack() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.active || !b.inWorld || b.kinematic) continue;
        const btTransform& x = b.body->getWorldTransform();
        const Quat rot = quat(x.getRotation());
        Transform& t = b.rb->object()->transform();
        t.setRotation(rot);
        // Undoes bodyPose(): with a centre of mass of (0, 1, 0), no rotation and a Bullet origin
        // at y = 3, the object goes to y = 2.
        t.setPosition(vec(x.getOrigin()) - rot * b.rb->centerOfMass());
        // Without a fresh chain the next sync() would take these writes for a move by the game,
        // and the body would be placed again and stopped.
        b.chain.take(&t, nullptr);
    }
}

// Finds the record behind one side of a contact. For a body the child index picks the solid;
// without a usable index the answer is clear only if there is one solid. With three solids, index
// 1 gives the second and -1 gives null.
PhysicsSystem::ColliderRec* PhysicsSystem::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kKindCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kKindBody) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= int(b->solids.size())) return b->solids.size() == 1 ? b->solids[0] : nullptr;
    return b->solids[size_t(childIndex)];
}

void PhysicsSystem::collect() {
    pairs_.beginStep();
    btDispatcher* dispatcher = world_->bullet().getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* r0 = colliderOf(o0, pt.m_index0);
            ColliderRec* r1 = colliderOf(o1, pt.m_index1);
            if (!r0 || !r1 || r0 == r1 || !r0->active || !r1->active) continue;
            if (!r0->owner && !r1->owner) continue;
            const bool trigger = r0->trigger || r1->trigger;
            const float separation = pt.getDistance();
            // Solids count as touching up to a gap of 0.01, zones only from 0 down: a gap of 0.005
            // makes a collision but not a trigger contact.
            if (separation > (trigger ? 0.0f : kContactSlop)) continue;
            ContactPoint cp;
            cp.point = vec(pt.getPositionWorldOnB());
            // Bullet's normal points from the second object toward the first, which is the
            // direction from b toward a that ContactPoint asks for.
            cp.normal = vec(pt.m_normalWorldOnB);
            cp.separation = separation;
            auto velocityAt = [](const btCollisionObject* o, const btVector3& p) {
                const btRigidBody* body = btRigidBody::upcast(o);
                if (!body) return btVector3(0, 0, 0);
                return body->getVelocityInLocalPoint(p - body->getCenterOfMassPosition());
            };
            cp.relativeVelocity =
                vec(velocityAt(o0, pt.getPositionWorldOnA()) - velocityAt(o1, pt.getPositionWorldOnB()));
            pairs_.seen(r0->c, r1->c, trigger, cp);
        }
    }
    // The lists are copies, as handlers may change the table while messages go out. Exits have
    // left the table already; enters and stays are looked up again, because an earlier handler may
    // have ended the pair.
    const ContactPairs::Events events = pairs_.endStep();
    for (const auto& p : events.exits) deliver(p, Message::Exit);
    for (const auto& p : events.enters) {
        if (!pairs_.live(p.order)) continue;
        // Marked before the message, so that a handler that disables one of the colliders during
        // Enter still causes the matching Exit: remove() returns only pairs marked as entered.
        pairs_.markEntered(p.order);
        deliver(p, Message::Enter);
    }
    for (const auto& p : events.stays)
        if (pairs_.live(p.order)) deliver(p, Message::Stay);
}

// ---- messages

void PhysicsSystem::deliver(const ContactPairs::Pair& p, Message m) {
    sendSide(p.a, p.b, p.trigger, m, p.contact);
    // The first side may have ended the pair; an Exit then went to both sides already.
    if (m != Message::Exit && !pairs_.live(p.order)) return;
    // Each side is told the normal toward itself and its own velocity less the other's, so both
    // vectors change sign for b.
    ContactPoint flipped = p.contact;
    flipped.normal = -flipped.normal;
    flipped.relativeVelocity = -flipped.relativeVelocity;
    sendSide(p.b, p.a, p.trigger, m, flipped);
}

void PhysicsSystem::sendSide(Collider* self, Collider* other, bool trigger, Message m, const ContactPoint& contact) {
    SceneObject* own = self->object();
    // A message goes to the collider's own object and, if it has an owner body on another object,
    // to that one too. A body on the same object adds no second target, so its components do not
    // hear the message twice.
    std::vector<SceneObject*> targets{own};
    auto itSelf = colliderIndex_.find(self);
    if (itSelf != colliderIndex_.end() && itSelf->second->owner) {
        SceneObject* bodyObject = itSelf->second->owner->rb->object();
        if (bodyObject != own) targets.push_back(bodyObject);
    } else if (Rigidbody* rb = bodyOf(self)) {
        if (rb->object() != own) targets.push_back(rb->object());
    }
    Collision info;
    if (!trigger) {
        info.collider = other;
        info.object = other->object();
        info.rigidbody = bodyOf(other);
        info.point = contact.point;
        info.normal = contact.normal;
        info.relativeVelocity = contact.relativeVelocity;
    }
    for (SceneObject* target : targets) {
        if (target->destroyPending()) continue;
        // Handlers may add components; only those present now hear this message.
        std::vector<Component*> recipients;
        for (auto& c : target->components())
            if (!c->destroyPending()) recipients.push_back(c.get());
        for (Component* c : recipients) {
            // A handler that throws a standard exception is logged, and the remaining recipients
            // still hear the message.
            try {
                if (trigger) {
                    if (m == Message::Enter) c->OnTriggerEnter(other);
                    else if (m == Message::Stay) c->OnTriggerStay(other);
                    else c->OnTriggerExit(other);
                } else {
                    if (m == Message::Enter) c->OnCollisionEnter(info);
                    else if (m == Message::Stay) c->OnCollisionStay(info);
                    else c->OnCollisionExit(info);
                }
            } catch (const std::exception& ex) {
                logf("Exception in {} physics message on {}: {}", c->typeName(), target->path(), ex.what());
            }
        }
    }
}

// ---- queries

btRigidBody* PhysicsSystem::nativeBody(const Rigidbody* rb) {
    auto it = bodyIndex_.find(rb);
    if (it == bodyIndex_.end() || !it->second->active) return nullptr;
    // Does pending rebuilds at once, so a body enabled just now can be used before the first step.
    refresh();
    return it->second->inWorld ? it->second->body.get() : nullptr;
}

Rigidbody* PhysicsSystem::bodyOf(const Collider* c) const {
    auto it = colliderIndex_.find(c);
    if (it == colliderIndex_.end() || !it->second->owner) return nullptr;
    return it->second->owner->rb;
}

}  // namespace tb
