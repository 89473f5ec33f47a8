// How lerp runs begin: ExecuteLerp, StartLerp with and without the loop, the contact starts with
// their tag, the pause switch, and what happens when the owner or the rider goes away.
#include "support/LerpFixture.hpp"

#include "motion/ExecuteLerp.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/Rigidbody.hpp"

namespace {

using tb::Vec3;
using tbtest::near3;

struct LerpStarters : tbtest::LerpScene {
    // A body that can be carried: gravity is off so that it stays at its height and its position
    // changes only when something moves it.
    static json rider(const std::string& name, const std::string& tag, Vec3 at) {
        return {{"name", name},
                {"tag", tag},
                {"position", {at.x, at.y, at.z}},
                {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"useGravity", false}}}}};
    }
    // Lets a case call the contact handlers directly, so the moment of contact does not hang on
    // the physics step.
    tb::Collider* collider(const std::string& name) { return obj(name)->GetComponent<tb::Collider>(); }
};

// The last point is the owner's own start, so each lap closes and the next begins from the same
// place. Runs are counted where m_lerpFinished turns true, and the gap is the number of frames in
// a row it stays true.
TEST_F(LerpStarters, TheLoopRunsBackToBackUntilItIsCleared) {
    load(json::array({owner("Car", {0, 0, 0}, {{4, 0, 0}, {0, 0, 0}}, {{"m_lerpTime", 1}, {"m_loop", true}}, true)}));
    auto* s = lerp("Car");
    int runs = 0, longestGap = 0, gap = 0;
    bool wasFinished = false;
    for (int j = 0; j < 700; ++j) {
        frames(1);
        if (s->m_lerpFinished) {
            if (!wasFinished) ++runs;
            longestGap = std::max(longestGap, ++gap);
        } else {
            gap = 0;
        }
        wasFinished = s->m_lerpFinished;
    }
    // A lap is two segments of half a second, about 66 frames, so 700 frames leave ample room for
    // five.
    EXPECT_GE(runs, 5);
    // At most one finished frame between laps: the next run starts at once.
    EXPECT_LE(longestGap, 1);
    // The closed path: every lap ends where it began.
    s->m_loop = false;
    // Clearing the loop does not cut the lap short; it runs to its end, and the 100 frames after
    // it are longer than a lap, so another start would show.
    framesUntil([&] { return s->m_lerpFinished; });
    EXPECT_TRUE(near3(pos("Car"), {0, 0, 0}));
    frames(100);
    EXPECT_TRUE(s->m_lerpFinished);
    EXPECT_TRUE(near3(pos("Car"), {0, 0, 0}));
}

// The m_actAsATrigger flag splits the two modes. Loop and Once have it set and must not move
// themselves; Plain lacks it and must not move a toucher, even one with the right tag.
TEST_F(LerpStarters, ContactModeDisablesOwnerRunsAndOwnerModeIgnoresContacts) {
    load(json::array({owner("Loop", {0, 0, 0}, {{4, 0, 0}}, {{"m_loop", true}, {"m_actAsATrigger", true}}, true),
                      owner("Once", {20, 0, 0}, {{4, 0, 0}}, {{"m_actAsATrigger", true}}, true),
                      owner("Plain", {40, 0, 0}, {{4, 0, 0}}, {{"m_lerpTime", 100}}),
                      rider("Bus", "Player", {0, 0, -10})}));
    frames(60);
    auto* loop = lerp("Loop");
    EXPECT_FALSE(loop->m_lerpFinished);  // cleared by the loop, which then idles
    EXPECT_TRUE(near3(pos("Loop"), {0, 0, 0}));
    EXPECT_EQ(loop->LerpHolder->parent(), obj("Loop"));
    EXPECT_TRUE(near3(pos("Once"), {20, 0, 0}));
    lerp("Plain")->OnTriggerEnter(collider("Bus"));
    frames(30);
    EXPECT_TRUE(near3(pos("Bus"), {0, 0, -10}));
}

TEST_F(LerpStarters, OnlyTheExactTargetTagStartsAContactRunThatMovesTheToucher) {
    load(json::array({owner("Ferry", {0, 0, 0}, {{0, 0, 10}}, {{"m_lerpTime", 1}, {"m_actAsATrigger", true}}),
                      rider("Bus", "Player", {0, 0, 0}), rider("Lower", "player", {5, 0, 0}),
                      rider("Van", "Untagged", {10, 0, 0})}));
    frames(1);
    auto* ferry = lerp("Ferry");
    // One tag differs only in case and the other is a different tag; neither may start a run.
    for (const char* name : {"Lower", "Van"}) ferry->OnTriggerEnter(collider(name));
    // The collision is filled in by hand with both the object and its collider, to take the other
    // contact entry as well.
    tb::Collision hit;
    hit.object = obj("Bus");
    hit.collider = collider("Bus");
    ferry->OnCollisionEnter(hit);
    frames(32);
    // Half of the 1 s run puts the bus near z 5; the tolerance of 0.2 covers one frame's step of
    // 10/64, about 0.16.
    EXPECT_TRUE(near3(pos("Bus"), {0, 0, 5}, 0.2f));
    frames(40);
    EXPECT_TRUE(near3(pos("Bus"), {0, 0, 10}));
    EXPECT_TRUE(near3(pos("Lower"), {5, 0, 0}));
    EXPECT_TRUE(near3(pos("Van"), {10, 0, 0}));
    EXPECT_TRUE(near3(pos("Ferry"), {0, 0, 0}));
    obj("Bus")->transform().setPosition({30, 0, 0});  // out of the way of the next rider
    // The tag is changed after loading, so it must be read at the contact and not once at the
    // start.
    ferry->m_targetTag = "Untagged";
    ferry->OnTriggerEnter(collider("Van"));
    frames(70);
    // The van set out from x 10 yet ends on the point itself: the path's places are absolute, not
    // offsets from the rider.
    EXPECT_TRUE(near3(pos("Van"), {0, 0, 10}));
}

TEST_F(LerpStarters, ARiderIsCarriedByOneRunAtATimeAndItsBodyFollowsTheRun) {
    load(json::array(
        {owner("Ferry", {0, 0, 0}, {{0, 0, 10}, {0, 0, 20}}, {{"m_lerpTime", 2}, {"m_actAsATrigger", true}}),
         rider("Bus", "Player", {0, 0, 0})}));
    frames(1);
    auto* ferry = lerp("Ferry");
    auto* body = obj("Bus")->GetComponent<tb::Rigidbody>();
    ferry->OnTriggerEnter(collider("Bus"));
    frames(20);
    ferry->OnTriggerEnter(collider("Bus"));  // a second collider, or a bounce at the zone's edge
    EXPECT_EQ(ferry->riders().size(), 1u);
    // The body is kinematic only while it is carried; its former state comes back when the run
    // ends.
    EXPECT_TRUE(body->isKinematic());
    // One run: the bus reaches the last point 2 s after the first contact, not later.
    frames(110);
    // 130 frames have passed since the first contact and the run takes about 128. A run begun anew
    // at the second contact would still be under way.
    EXPECT_TRUE(near3(pos("Bus"), {0, 0, 20}));
    EXPECT_TRUE(ferry->riders().empty());
    EXPECT_FALSE(body->isKinematic());
    // A second run left going would drag the bus off the last point during these frames.
    frames(60);
    EXPECT_TRUE(near3(pos("Bus"), {0, 0, 20}));
    // Once off, the next contact carries it again (from where it is).
    ferry->OnTriggerEnter(collider("Bus"));
    frames(10);
    EXPECT_EQ(ferry->riders().size(), 1u);
}

TEST_F(LerpStarters, ARiderThatGoesAwayEndsItsRunWithoutHarm) {
    load(json::array({owner("Ferry", {0, 0, 0}, {{0, 0, 10}}, {{"m_lerpTime", 2}, {"m_actAsATrigger", true}}),
                      rider("Bus", "Player", {0, 0, 0})}));
    frames(1);
    auto* ferry = lerp("Ferry");
    ferry->OnTriggerEnter(collider("Bus"));
    frames(10);
    // The rider vanishes in mid-run, so the run has to notice on a later frame, log it and drop
    // the rider from its list.
    engine->destroy(obj("Bus"));
    frames(10);
    EXPECT_TRUE(tb::Log::contains("the object it moves is gone"));
    EXPECT_TRUE(ferry->riders().empty());
}

TEST_F(LerpStarters, ToggleLerpFreezesEveryRunUntilToggledBack) {
    load(json::array({owner("Car", {0, 0, 0}, {{6, 0, 0}}, {{"m_lerpTime", 1}}, true)}));
    frames(20);
    auto* s = lerp("Car");
    // Two toggles cancel out, so the car is still under way: 21 frames at 6 units a second bring
    // it to nearly x 2.
    s->ToggleLerp();
    s->ToggleLerp();
    frames(1);
    const Vec3 moving = pos("Car");
    EXPECT_GT(moving.x, 1.0f);
    s->ToggleLerp();
    // Unpaused, 30 frames would add about 2.8 units.
    frames(30);
    EXPECT_TRUE(near3(pos("Car"), moving));
    s->ToggleLerp();
    // Some 43 frames of the run remain, because the paused ones do not count against its time.
    frames(60);
    EXPECT_TRUE(near3(pos("Car"), {6, 0, 0}));
}

TEST_F(LerpStarters, StartsThatCannotRunSayWhyAndMoveNothing) {
    // The game refuses such content, as check-content does.
    json noHolder = owner("Gate", {0, 0, 0}, {{4, 0, 0}}, {{"m_loop", true}}, true);
    // Component 0 is the path script. Both broken objects go into one load, and the error must
    // name both.
    noHolder["components"][0].erase("LerpHolder");
    const std::string refused =
        loadError(json::array({noHolder, {{"name", "Bare"}, {"components", {{{"type", "ExecuteLerp"}}}}}}));
    EXPECT_NE(refused.find("LerpPathScript needs LerpHolder"), std::string::npos) << refused;
    EXPECT_NE(refused.find("ExecuteLerp needs a LerpPathScript on the same object"), std::string::npos) << refused;
    // A holder gone by the time the path starts, and an ExecuteLerp whose path went with it.
    newScene(
        json::array({owner("Gate", {0, 0, 0}, {{4, 0, 0}}, {{"m_loop", true}}, true)}),
        [](LerpPathScript& s) { s.LerpHolder = nullptr; }, "Gate");
    frames(30);
    EXPECT_TRUE(tb::Log::contains("Gate: no holder, so no run starts"));
    EXPECT_TRUE(near3(pos("Gate"), {0, 0, 0}));
}

TEST_F(LerpStarters, DeactivatingTheOwnerEndsItsRunsForGood) {
    load(json::array({owner("Car", {0, 0, 0}, {{6, 0, 0}}, {{"m_lerpTime", 1}, {"m_loop", true}}, true)}));
    frames(20);
    obj("Car")->SetActive(false);
    const Vec3 here = pos("Car");
    frames(10);
    obj("Car")->SetActive(true);
    // Longer than the 1 s run, so a loop that picked up again on reactivation would have moved the
    // car.
    frames(100);
    EXPECT_TRUE(near3(pos("Car"), here));
    // Standing still is not enough: the loop's routine must be gone too, not merely waiting.
    EXPECT_EQ(engine->runningRoutines(), 0u);
}

}  // namespace
