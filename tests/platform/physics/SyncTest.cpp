// The physics world follows every change the game makes to a collider's transforms or fields,
// however far up the chain it is made, by the next step; writing a pose a body already has
// changes nothing.
#include "support/PhysicsFixture.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <functional>

using namespace tbtest;

namespace {

struct World {
    tb::SceneObject *root, *holder, *other;
    tb::BoxCollider* zone;
};

struct ChainChange {
    const char* what;
    tb::Vec3 probeAt;
    std::function<void(World&)> change;
};

// A 1 m zone 6 m along +Z below a holder below a root (both at the origin), a kinematic probe
// elsewhere: nothing touches until the change brings the zone onto the probe.
TEST_F(PhysicsTest, AChangeAnywhereOnAZonesChainReachesTheWorldByTheNextStep) {
    const ChainChange cases[] = {
        {"the root moves",
         {6, 0.5f, 0},
         [](World& w) {
             w.root->transform().setPosition({6, 0, -6});
         }},
        {"the holder turns",
         {6, 0.5f, 0},
         [](World& w) {
             w.holder->transform().setLocalEulerAngles({0, 90, 0});
         }},
        {"the root flattens",
         {0, 0.5f, 0},
         [](World& w) {
             w.root->transform().setLocalScale({1, 1, 0.05f});
         }},
        {"the zone grows",
         {0, 0.5f, 0},
         [](World& w) {
             w.zone->setSize({1, 1, 14});
         }},
        {"the zone's centre moves",
         {0, 0.5f, 0},
         [](World& w) {
             w.zone->setCenter({0, 0, -6});
         }},
        {"the zone goes under another parent",
         {0, 0.5f, 0},
         [](World& w) { w.zone->object()->transform().setParent(&w.other->transform(), false); }},
    };
    for (const ChainChange& c : cases) {
        SCOPED_TRACE(c.what);
        tb::Engine fresh;  // each case in a world of its own
        World w;
        w.root = fresh.createObject("Root");
        w.holder = fresh.createObject("Holder", w.root);
        w.other = fresh.createObject("Other");
        w.other->transform().setPosition({0, 0, -6});
        auto* zoneObject = fresh.createObject("Zone", w.holder);
        zoneObject->transform().setLocalPosition({0, 0.5f, 6});
        w.zone = zoneObject->AddComponent<tb::BoxCollider>();
        w.zone->setSize({1, 1, 1});
        w.zone->setTrigger(true);
        auto* p = fresh.createObject("Probe");
        p->transform().setPosition(c.probeAt);
        auto* rb = p->AddComponent<tb::Rigidbody>();
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        p->AddComponent<tb::BoxCollider>()->setSize({1, 1, 1});
        probe(p, "probe");
        for (int i = 0; i < 3; ++i) fresh.frame(0.02f);
        EXPECT_TRUE(take().empty()) << "nothing touches before the change";
        c.change(w);
        fresh.frame(0.02f);
        const auto heard = take();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "probe.TriggerEnter:Zone");
    }
}

// Scripts and content write fields by name, not through the setters; the world hears of those
// writes all the same.
TEST_F(PhysicsTest, FieldsWrittenByNameReachTheWorldByTheNextStep) {
    auto set = [](tb::Component& c, const char* field, const tb::Value& v) {
        auto& types = tb::TypeRegistry::get();
        const tb::FieldInfo* f = types.findField(*types.find(c.typeName()), field);
        ASSERT_NE(f, nullptr) << field;
        EXPECT_EQ(f->set(c, v), "");
    };
    auto* zoneObject = object("Zone", {3, 0.5f, 0});
    auto* zone = zoneObject->AddComponent<tb::SphereCollider>();
    zone->setRadius(0.5f);
    zone->setTrigger(true);
    auto* p = object("Probe", {0, 0.5f, 0});
    body(p, true);
    box(p, {1, 1, 1});
    probe(p, "probe");
    step(3);
    EXPECT_TRUE(take().empty()) << "3 m apart";
    set(*zone, "radius", tb::Value(4.0f));
    step();
    EXPECT_EQ(take(), (Lines{"probe.TriggerEnter:Zone"})) << "the zone grew over the probe";

    // A falling body held by a write of its kinematic switch by name.
    auto* crate = object("Crate", {20, 50, 0});
    auto* rb = body(crate, false, true);
    box(crate, {1, 1, 1});
    step(10);
    set(*rb, "isKinematic", tb::Value(true));
    EXPECT_TRUE(rb->isKinematic());
    step();
    const float held = crate->transform().position().y;
    step(10);
    EXPECT_EQ(crate->transform().position().y, held);
}

TEST_F(PhysicsTest, WritingTheSamePoseToAFallingBodyLeavesItFalling) {
    auto* o = object("Box", {0, 100, 0});
    auto* rb = body(o, false, true);
    box(o, {1, 1, 1});
    step(30);
    const float falling = rb->velocity().y;
    ASSERT_LT(falling, -5.0f);
    o->transform().setPosition(o->transform().position());
    o->transform().setRotation(o->transform().rotation());
    step();
    EXPECT_LT(rb->velocity().y, falling) << "still falling, faster";
}

}  // namespace
