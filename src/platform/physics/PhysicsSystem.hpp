#pragma once
// The engine's physics: one Bullet world per engine, stepped by the engine after every
// FixedUpdate pass. Keeps the Bullet side of every Rigidbody and Collider, follows the transforms
// the game moves, writes back the poses Bullet moves, and reports triggers and contacts.
//
// A pair of colliders reports only if at least one belongs to a body. Enter on the first step the
// pair overlaps, Stay on each later step, Exit when the overlap ends or at once when either
// collider is disabled, deactivated or destroyed. Within a step: all Exits, then Enters, then
// Stays, each in the order the pairs began. Messages go to every component on the colliders'
// objects and on the objects of the bodies they belong to, disabled ones included, so a zone that
// was switched off still hears that the bus has left it.
#include "platform/core/Engine.hpp"
#include "platform/physics/ContactPairs.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

class btRigidBody;
class btCollisionObject;

namespace tb {

class Collider;
class Rigidbody;
class PhysicsWorld;

class PhysicsSystem : public Subsystem {
public:
    // The engine's physics, installed on first use.
    static PhysicsSystem& of(Engine& engine);
    static PhysicsSystem* find(const Engine& engine);

    PhysicsSystem();
    ~PhysicsSystem() override;

    PhysicsWorld& world();
    void physicsStep(float dt) override;
    void onComponentDestroyed(Component* c) override;
    // A replacing load that leaves the world empty starts a new Bullet world, so every scene
    // starts from the same physics whatever ran before it (a run repeats bit for bit).
    void beforeSceneWakes(Scene& scene, bool replacing) override;

    // From the components' lifecycle.
    void bodyEnabled(Rigidbody* rb);
    void bodyDisabled(Rigidbody* rb);
    void colliderEnabled(Collider* c);
    void colliderDisabled(Collider* c);
    // A collider's or a body's fields changed (their setters and writes by name call these).
    void colliderChanged(Collider* c);
    void bodyChanged(Rigidbody* rb);
    // Forgets a component without reporting anything (its destructor, engine teardown).
    void forget(Component* c);

    // Builds what changed since the last step (new bodies, colliders that moved or changed) now.
    void refresh();
    btRigidBody* nativeBody(const Rigidbody* rb);
    Rigidbody* bodyOf(const Collider* c) const;

    uint64_t steps() const { return steps_; }
    const ContactPairs& pairs() const { return pairs_; }

private:
    struct BodyRec;
    struct ColliderRec;
    enum class Message { Enter, Stay, Exit };

    void configureWorld();
    void sync();
    // Whether a collider's world scale is still the one its shape was built with.
    bool sameScale(ColliderRec& r);
    void rebuildStructure();
    void detach(ColliderRec& r);
    void attach(ColliderRec& r, BodyRec* owner);
    void buildShape(ColliderRec& r);
    void rebuildBody(BodyRec& b);
    void configureBody(BodyRec& b);
    void applySettings(BodyRec& b);
    void placeBodyFromTransform(BodyRec& b, bool teleport);
    void writeBack();
    void collect();
    void deliver(const ContactPairs::Pair& p, Message m);
    void sendSide(Collider* self, Collider* other, bool trigger, Message m, const ContactPoint& contact);
    ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;
    void removeBodyFromWorld(BodyRec& b);

    std::unique_ptr<PhysicsWorld> world_;
    std::vector<std::unique_ptr<BodyRec>> bodies_;         // in the order they first appeared
    std::vector<std::unique_ptr<ColliderRec>> colliders_;  // likewise
    std::unordered_map<const Rigidbody*, BodyRec*> bodyIndex_;
    std::unordered_map<const Collider*, ColliderRec*> colliderIndex_;
    std::vector<ColliderRec*> changedColliders_;  // whose fields changed since the last step
    std::vector<BodyRec*> changedBodies_;
    ContactPairs pairs_;
    bool structureDirty_ = false;
    uint64_t steps_ = 0;
    uint64_t nextSerial_ = 1;
};

}  // namespace tb
