/*
 * Helpers for physics tests: they create objects, colliders, bodies and probes in one engine, and
 * the test compares the messages heard with the lines it expects. The usual path is to build the
 * objects, call step, then read the journal with take. SetUp empties the journal because it
 * outlives the fixture.
 */
#pragma once
// A headless engine stepped one physics step per frame, and a probe component that writes every
// physics message it hears into a shared journal.
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/PhysicsSystem.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tbtest {

// One list for the whole program, so entries from several probes stand together in the order they
// arrived.
inline std::vector<std::string>& physicsJournal() {
    static std::vector<std::string> j;
    return j;
}

// "<probe>.<Message>:<other collider's object>"
class Probe : public tb::Component {
    TB_COMPONENT(Probe)
public:
    std::string label;
    // A probe labelled "car" that enters a trigger on the object "Gate" writes
    // "car.TriggerEnter:Gate"; a null collider is written as "?".
    void note(const char* what, const tb::Collider* other) {
        physicsJournal().push_back(label + "." + what + ":" + (other ? other->object()->name : "?"));
    }
    void OnTriggerEnter(tb::Collider* o) override { note("TriggerEnter", o); }
    void OnTriggerStay(tb::Collider* o) override { note("TriggerStay", o); }
    void OnTriggerExit(tb::Collider* o) override { note("TriggerExit", o); }
    void OnCollisionEnter(const tb::Collision& c) override {
        note("CollisionEnter", c.collider);
        // Only an enter replaces this, so it still holds the latest enter's details after stay and
        // exit messages.
        lastCollision = c;
    }
    void OnCollisionStay(const tb::Collision& c) override { note("CollisionStay", c.collider); }
    void OnCollisionExit(const tb::Collision& c) override { note("CollisionExit", c.collider); }
    tb::Collision lastCollision;
};

struct PhysicsTest : ::testing::Test {
    tb::Engine engine;

    void SetUp() override { physicsJournal().clear(); }

    // One frame of exactly one physics step.
    void step(int n = 1) {
        // step(50) feeds the engine one second in 50 separate frames.
        for (int i = 0; i < n; ++i) engine.frame(0.02f);
    }
    tb::SceneObject* object(const char* name, tb::Vec3 at, tb::SceneObject* parent = nullptr) {
        auto* o = engine.createObject(name, parent);
        o->transform().setPosition(at);
        return o;
    }
    tb::BoxCollider* box(tb::SceneObject* o, tb::Vec3 size, bool trigger = false) {
        auto* c = o->AddComponent<tb::BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return c;
    }
    // Gravity is off unless asked for, so a dynamic body does not start falling in tests that are
    // about something else.
    tb::Rigidbody* body(tb::SceneObject* o, bool kinematic, bool gravity = false) {
        auto* rb = o->AddComponent<tb::Rigidbody>();
        rb->SetKinematic(kinematic);
        rb->SetUseGravity(gravity);
        return rb;
    }
    Probe* probe(tb::SceneObject* o, const char* label) {
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        return p;
    }
    // Journal entries since the last call.
    std::vector<std::string> take() {
        // Copied before the clear, since physicsJournal returns a reference to the list itself; a
        // second take with no step between comes back empty.
        auto j = physicsJournal();
        physicsJournal().clear();
        return j;
    }
};

using Lines = std::vector<std::string>;

}  // namespace tbtest
