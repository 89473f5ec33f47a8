// Trigger zones and contacts as the game relies on them: one Enter, a Stay per step, one Exit;
// Exits before Enters before Stays; an Exit as soon as either side is switched off or destroyed;
// messages to both sides and to the body that owns a collider.
#include "support/PhysicsFixture.hpp"

#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"

#include <algorithm>

using namespace tbtest;
using tb::Vec3;

namespace {

// Only the lines of one probe, without its label.
Lines of(const Lines& all, const std::string& label) {
    Lines out;
    // The dot is part of the match, so the label "bus" does not pick up lines of a probe called
    // "bush". Searching backwards from position 0 tests the start of the line alone. With label
    // "zone", "zone.TriggerEnter:Bus" becomes "TriggerEnter:Bus", and the journal's order is kept.
    for (const auto& l : all)
        if (l.rfind(label + ".", 0) == 0) out.push_back(l.substr(label.size() + 1));
    return out;
}

// The bus is teleported into the zone and out the far side. Taking sizes as full edge lengths, the
// zone spans x -1 to 1 and the bus at -1 spans -1.5 to -0.5, so they overlap; at 3 it starts at
// 2.5 and is clear. Both probes must hear the same sequence, each naming the other side.
TEST_F(PhysicsTest, AZoneReportsEnterOnceThenStayEachStepThenExitOnce) {
    auto* zone = object("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}, true);
    probe(zone, "zone");
    auto* bus = object("Bus", {-3, 0, 0});
    body(bus, true);
    box(bus, {1, 1, 1});
    probe(bus, "bus");

    step();
    EXPECT_TRUE(take().empty()) << "apart, nothing is reported";

    bus->transform().setPosition({-1, 0, 0});
    // Three overlapping steps give one Enter and two Stays: the step that reports the Enter
    // reports no Stay for that pair.
    step(3);
    bus->transform().setPosition({3, 0, 0});
    // The first of these steps brings the Exit, the second shows that nothing trails after it.
    step(2);
    const Lines all = take();
    const Lines expectZone{"TriggerEnter:Bus", "TriggerStay:Bus", "TriggerStay:Bus", "TriggerExit:Bus"};
    EXPECT_EQ(of(all, "zone"), expectZone);
    const Lines expectBus{"TriggerEnter:Zone", "TriggerStay:Zone", "TriggerStay:Zone", "TriggerExit:Zone"};
    EXPECT_EQ(of(all, "bus"), expectBus);
}

TEST_F(PhysicsTest, WithinAStepExitsComeFirstThenEntersThenStaysInTheOrderThePairsBegan) {
    auto* zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    probe(zone, "zone");
    // Made in this order on purpose: the pairs begin in another one.
    tb::SceneObject* m[4];
    const char* names[4] = {"A", "B", "C", "E"};
    for (int i = 0; i < 4; ++i) {
        // The movers start at x = 10, 13, 16 and 19, clear of the zone, so no pair exists until
        // one is moved in.
        m[i] = object(names[i], {10.0f + 3.0f * float(i), 0, 0});
        body(m[i], true);
        box(m[i], {0.5f, 0.5f, 0.5f});
    }
    auto enterZone = [&](tb::SceneObject* o) { o->transform().setPosition({0, 0, 0}); };
    // Pairs begin one per step in the order E, B, A. Creation order would be A, B, E, so the Stays
    // checked below can tell the two orders apart.
    enterZone(m[3]);  // E
    step();
    enterZone(m[1]);  // B
    step();
    enterZone(m[0]);  // A
    step();
    // Empties the journal, so the final check sees the lines of the last step alone.
    take();

    m[3]->transform().setPosition({-20, 0, 0});  // E leaves
    enterZone(m[2]);                             // C arrives
    step();
    // One step carries all three kinds of message. B comes before A because its pair began a step
    // earlier, although A was created first.
    EXPECT_EQ(of(take(), "zone"), (Lines{"TriggerExit:E", "TriggerEnter:C", "TriggerStay:B", "TriggerStay:A"}));
}

enum class Side { Zone, Mover };
// The first two take effect inside the call, the last two at the end of the frame. The test below
// branches on that difference.
enum class How { DeactivateObject, DisableCollider, DestroyObject, DestroyCollider };

struct LeaveCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts.
    const char* name;
    Side side;
    How how;
};

struct LeaveTest : PhysicsTest, ::testing::WithParamInterface<LeaveCase> {};

// One side of an overlapping pair is taken away in one of four ways. The side left alone must hear
// a single Exit in each case, while what the affected side hears depends on whether its object,
// and so its probe, still exists.
TEST_P(LeaveTest, SwitchingEitherColliderOffEndsThePairWithOneExit) {
    const LeaveCase c = GetParam();
    auto* zone = object("Zone", {0, 0, 0});
    auto* zoneCollider = box(zone, {2, 2, 2}, true);
    probe(zone, "zone");
    auto* mover = object("Mover", {0, 0, 0});
    body(mover, true);
    auto* moverCollider = box(mover, {1, 1, 1});
    probe(mover, "mover");
    // Two steps bring the pair to a settled state, one Enter and one Stay, before anything is
    // switched off.
    step(2);
    ASSERT_EQ(of(take(), "zone"), (Lines{"TriggerEnter:Mover", "TriggerStay:Mover"}));

    tb::SceneObject* hit = c.side == Side::Zone ? zone : mover;
    tb::Collider* hitCollider = c.side == Side::Zone ? static_cast<tb::Collider*>(zoneCollider) : moverCollider;
    // The survivor is the side that is left alone. Each side's message names the other one, so if
    // the zone is hit, "mover" must read TriggerExit:Zone.
    const std::string survivor = c.side == Side::Zone ? "mover" : "zone";
    const std::string affected = c.side == Side::Zone ? "zone" : "mover";
    const std::string survivorSees = c.side == Side::Zone ? "TriggerExit:Zone" : "TriggerExit:Mover";
    const std::string affectedSees = c.side == Side::Zone ? "TriggerExit:Mover" : "TriggerExit:Zone";

    switch (c.how) {
        case How::DeactivateObject: hit->SetActive(false); break;
        case How::DisableCollider: hitCollider->setEnabled(false); break;
        case How::DestroyObject: engine.destroy(hit); break;
        case How::DestroyCollider: engine.destroy(hitCollider); break;
    }
    const bool destroying = c.how == How::DestroyObject || c.how == How::DestroyCollider;
    if (destroying) {
        // This frame still reports a Stay, because the object or collider exists until the frame
        // ends. The Exit follows that Stay.
        step();  // destroys happen at the end of the frame, after this frame's Stay
    } else {
        // Switching off is synchronous: the Exit is already out.
        EXPECT_EQ(of(physicsJournal(), survivor), Lines{survivorSees});
    }
    // Extra steps give a second Exit or a late Stay the chance to show up. Reading
    // physicsJournal() above did not empty it, so take() still returns the synchronous Exit as
    // well.
    step(3);
    Lines all = take();
    Lines s = of(all, survivor);
    // After a destroy the survivor's list is the last Stay and then the Exit. Dropping the Stay
    // lets the check below serve both the immediate and the deferred cases.
    if (destroying) {
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), "TriggerStay:" + std::string(c.side == Side::Zone ? "Zone" : "Mover"));
        s.erase(s.begin());
    }
    EXPECT_EQ(s, Lines{survivorSees}) << "exactly one Exit and nothing after it";
    // A switched-off object still hears that the pair ended; a destroyed one is gone.
    const Lines a = of(all, affected);
    // Only a destroyed object loses its probe. When just the collider is destroyed, the object
    // lives on and must still hear the Exit as its last message.
    if (c.how == How::DestroyObject) {
        EXPECT_TRUE(std::find(a.begin(), a.end(), affectedSees) == a.end());
    } else {
        EXPECT_EQ(a.back(), affectedSees);
        EXPECT_EQ(std::count(a.begin(), a.end(), affectedSees), 1);
    }

    // A destroy cannot be undone, so only the two ways of switching off are tested for coming
    // back.
    if (!destroying) {
        if (c.how == How::DeactivateObject) hit->SetActive(true);
        else hitCollider->setEnabled(true);
        // Nothing has moved, so the pair overlaps at once. The journal was emptied by the take()
        // above, which leaves a lone Enter after this one step.
        step();
        EXPECT_EQ(of(take(), survivor), Lines{"TriggerEnter:" + std::string(c.side == Side::Zone ? "Zone" : "Mover")})
            << "switched back on while overlapping, the pair begins again";
    }
}

// Covers both sides with each of the four ways, eight cases in all.
INSTANTIATE_TEST_SUITE_P(EitherSide, LeaveTest,
                         ::testing::Values(LeaveCase{"ZoneDeactivated", Side::Zone, How::DeactivateObject},
                                           LeaveCase{"ZoneColliderDisabled", Side::Zone, How::DisableCollider},
                                           LeaveCase{"ZoneDestroyed", Side::Zone, How::DestroyObject},
                                           LeaveCase{"ZoneColliderDestroyed", Side::Zone, How::DestroyCollider},
                                           LeaveCase{"MoverDeactivated", Side::Mover, How::DeactivateObject},
                                           LeaveCase{"MoverColliderDisabled", Side::Mover, How::DisableCollider},
                                           LeaveCase{"MoverDestroyed", Side::Mover, How::DestroyObject},
                                           LeaveCase{"MoverColliderDestroyed", Side::Mover, How::DestroyCollider}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pole has no body, yet the pair reports because the door's zone belongs to the bus's body.
// The solid bus box reaches x = 1 and the pole stands at x = 2, so the door's zone is the only
// collider the pole meets and each list has a single line.
TEST_F(PhysicsTest, AZoneOnABodysChildReportsToTheChildTheBodyAndTheOtherSide) {
    auto* bus = object("Bus", {0, 0, 0});
    body(bus, true);
    box(bus, {2, 2, 8});
    probe(bus, "bus");
    auto* door = object("Door", {0, 0, 0}, bus);
    // The offset is local to the bus, so the door sits at x = 2 in the world here and would follow
    // the bus if it moved.
    door->transform().setLocalPosition({2, 0, 0});
    box(door, {1, 2, 1}, true);
    probe(door, "door");
    auto* pole = object("Pole", {2, 0, 0});
    box(pole, {0.2f, 2, 0.2f});
    probe(pole, "pole");

    step();
    const Lines all = take();
    EXPECT_EQ(of(all, "door"), Lines{"TriggerEnter:Pole"});
    EXPECT_EQ(of(all, "bus"), Lines{"TriggerEnter:Pole"}) << "the body's object hears its child's zone";
    EXPECT_EQ(of(all, "pole"), Lines{"TriggerEnter:Door"}) << "the other side receives the zone, not the body";
}

// A crate with two child colliders falls onto the ground and is later lifted off. The messages
// must name the child that touched, and the collision must also give the body the child belongs
// to.
TEST_F(PhysicsTest, AContactNamesTheChildColliderThatTouchedAndTheBodyItBelongsTo) {
    auto* ground = object("Ground", {0, -0.5f, 0});
    // Read back below through the crate's last collision, which shows that the tag of the other
    // side can be reached from there.
    ground->tag = "road";
    box(ground, {20, 1, 20});
    probe(ground, "ground");
    auto* crate = object("Crate", {0, 2, 0});
    auto* rb = body(crate, false, true);
    // The crate comes to rest on one foot placed off its centre. Without the frozen rotations it
    // would tip over and the left foot could touch as well.
    rb->setFreezeRotationX(true);
    rb->setFreezeRotationY(true);
    rb->setFreezeRotationZ(true);
    probe(crate, "crate");
    // Two feet at different heights; held level, only the lower one reaches the ground.
    auto* left = object("Left", {0, 0, 0}, crate);
    left->transform().setLocalPosition({-1, 0, 0});
    box(left, {0.5f, 0.5f, 0.5f});
    auto* right = object("Right", {0, 0, 0}, crate);
    // Half a metre below the left foot. With 0.5 boxes the right foot's underside is 0.75 under
    // the crate's origin and the left one's 0.25, so the crate rests near y = 0.75 with the left
    // foot about 0.5 above the ground.
    right->transform().setLocalPosition({1, -0.5f, 0});
    box(right, {0.5f, 0.5f, 0.5f});

    // Long enough for the fall from y = 2 and for the many resting steps counted below.
    step(120);
    const Lines all = take();
    const Lines g = of(all, "ground");
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g.front(), "CollisionEnter:Right");
    EXPECT_EQ(std::count(g.begin(), g.end(), "CollisionEnter:Right"), 1);
    auto* groundProbe = ground->GetComponent<Probe>();
    // The two fields differ on purpose: rigidbody is the crate's body, while object is the foot
    // that holds the collider.
    EXPECT_EQ(groundProbe->lastCollision.rigidbody, rb);
    EXPECT_EQ(groundProbe->lastCollision.object, right);
    const Lines c = of(all, "crate");
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), "CollisionEnter:Ground");
    EXPECT_EQ(crate->GetComponent<Probe>()->lastCollision.tag(), "road");
    // A lower bound rather than an exact count, since the number of steps spent falling is not
    // fixed here.
    EXPECT_GT(std::count(c.begin(), c.end(), "CollisionStay:Ground"), 10) << "resting on the ground stays in contact";

    // Lifted far above the ground, the crate cannot land again within two steps, so the Exit is
    // the only line.
    crate->transform().setPosition({0, 20, 0});
    step(2);
    EXPECT_EQ(of(take(), "crate"), Lines{"CollisionExit:Ground"});
}

// A pair needs a body on at least one side. The two boxes overlap from the start and still overlap
// after the move, since x = 1 is inside the zone, so the silence comes from the missing bodies and
// not from distance.
TEST_F(PhysicsTest, TwoBodylessCollidersNeverReport) {
    auto* zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    probe(zone, "zone");
    auto* post = object("Post", {0, 0, 0});
    box(post, {1, 1, 1});
    probe(post, "post");
    step(3);
    post->transform().setPosition({1, 0, 0});  // moved by its transform, still body-less
    step(3);
    EXPECT_TRUE(take().empty());
}

struct WalkerCase {
    const char* name;
    // When false the walker is a plain collider, and the pair reports only because the zone
    // belongs to the bus's body.
    bool kinematicBody;
    bool walksPath;  // a path walker on a path the bus carries, else placed by hand each frame
};
struct WalkerThroughMovingZone : PhysicsTest, ::testing::WithParamInterface<WalkerCase> {};

// Both sides of the pair move in each step. The walker must get one Enter and one Exit for the
// whole visit, whether it has a body or not and whether a path or the test itself moves it.
TEST_P(WalkerThroughMovingZone, EntersAndLeavesAZoneCarriedByAMovingBus) {
    // The bus drives on at 5 m/s; its door zone rides along on a child object.
    auto* bus = object("Bus", {0, 0, 0});
    auto* rb = body(bus, false, false);
    rb->setVelocity({0, 0, 5});
    box(bus, {2, 2, 10});
    probe(bus, "bus");
    auto* door = object("EnterBus", {0, 0, 0}, bus);
    door->tag = "enterbus";
    // The zone spans x 1.5 to 2.5 relative to the bus, clear of the bus's own box, which ends at x
    // = 1.
    door->transform().setLocalPosition({2, 0, 0});
    box(door, {1, 2, 1}, true);
    probe(door, "door");

    auto* walker = object("Walker", {5, 0, 0});
    if (GetParam().kinematicBody) body(walker, true);
    box(walker, {0.4f, 1.6f, 0.4f});
    probe(walker, "walker");

    if (GetParam().walksPath) {
        // The door path rides on the bus: from 4 m out to the door and back out again.
        auto* path = object("DoorPath", {0, 0, 0}, bus);
        auto* container = path->AddComponent<tb::PathContainer>();
        const Vec3 points[] = {{4, 0, 0}, {2, 0, 0}, {4, 0, 0.1f}};
        // The points are children of the path, which is a child of the bus, so the whole route
        // travels with the bus while the walker follows it.
        for (const Vec3& p : points) object("Point", {0, 0, 0}, path)->transform().setLocalPosition(p);
        // The walker is no child of the bus, so its start is given in world space: the bus's
        // position plus the first point. That sum holds because the bus is not turned.
        walker->transform().setPosition(bus->transform().position() + points[0]);
        auto* walk = walker->AddComponent<tb::PathWalker>();
        walk->speed = 2.0f;
        walk->SetPathContainer(container);
        walk->StartMoving();
        // The route is about 4 m at a speed of 2. The cap of 200 steps makes a walker that never
        // arrives fail the next check instead of hanging the test.
        for (int i = 0; i < 200 && !walk->finished(); ++i) step();
        ASSERT_TRUE(walk->finished());
        // Leaves time for the Exit to be reported after the walker has stopped.
        step(2);
    } else {
        // Placed by its transform each frame: from 4 m beside the bus to the door and back out,
        // keeping level with the door as the bus moves.
        const int frames = 60;
        // Both ends count, so there are 61 placements, the first and the last at 4 m.
        for (int i = 0; i <= frames; ++i) {
            const float s = float(i) / float(frames);
            // At s = 0 this gives 4, at 0.25 it gives 3, at 0.5 it gives 2 and at 1 it is 4 again.
            // The walker is 0.4 wide, so it meets the zone's edge at 2.5 when its centre is at
            // about 2.7.
            const float side = 4.0f - 2.0f * (1.0f - std::abs(2.0f * s - 1.0f));  // 4 -> 2 -> 4
            walker->transform().setPosition(bus->transform().position() + Vec3(side, 0, 0));
            step();
        }
    }
    EXPECT_GT(bus->transform().position().z, 5.0f) << "the bus really moved";
    const Lines all = take();
    const Lines w = of(all, "walker");
    // Guards front() and back(), and asks for at least an Enter and an Exit.
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w.front(), "TriggerEnter:EnterBus");
    EXPECT_EQ(w.back(), "TriggerExit:EnterBus");
    // A count of one shows that the pair did not break and begin again while both sides were
    // moving.
    EXPECT_EQ(std::count(w.begin(), w.end(), "TriggerEnter:EnterBus"), 1);
    EXPECT_EQ(std::count(w.begin(), w.end(), "TriggerExit:EnterBus"), 1);
    const Lines d = of(all, "door");
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), "TriggerEnter:Walker");
    EXPECT_EQ(d.back(), "TriggerExit:Walker");
    // The bus has its own probe and hears of the walker through its child's zone; the walker never
    // comes near the bus's solid box.
    EXPECT_EQ(of(all, "bus").front(), "TriggerEnter:Walker");
}

// All four combinations of body or no body with path or hand placement.
INSTANTIATE_TEST_SUITE_P(BodylessOrKinematic, WalkerThroughMovingZone,
                         ::testing::Values(WalkerCase{"Bodyless", false, false}, WalkerCase{"Kinematic", true, false},
                                           WalkerCase{"BodylessOnPath", false, true},
                                           WalkerCase{"KinematicOnPath", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
