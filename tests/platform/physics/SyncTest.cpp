// The physics world follows every change the game makes to a collider's transforms or fields,
// however far up the chain it is made, by the next step; writing a pose a body already has
// changes nothing.
#include "support/PhysicsFixture.hpp"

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
             w.zone->size = {1, 1, 14};
         }},
        {"the zone's centre moves",
         {0, 0.5f, 0},
         [](World& w) {
             w.zone->center = {0, 0, -6};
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
        w.zone->size = {1, 1, 1};
        w.zone->isTrigger = true;
        auto* p = fresh.createObject("Probe");
        p->transform().setPosition(c.probeAt);
        auto* rb = p->AddComponent<tb::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        p->AddComponent<tb::BoxCollider>()->size = {1, 1, 1};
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
