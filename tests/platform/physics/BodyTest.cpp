// Bodies: dynamic ones fall and write their pose back, kinematic and frozen ones stay where the
// game puts them, and placing a body by its transform teleports it.
#include "support/PhysicsFixture.hpp"

using namespace tbtest;
using tb::Vec3;

namespace {

// One row of the table below: how the body is held, and whether it should still fall. The name
// becomes the test's suffix, so it must be unique and made of letters, digits or underscores.
struct StayPutCase {
    const char* name;
    bool kinematic;
    bool freezePositions;
    bool freezeY;
    bool shouldFall;
};
struct StayPut : PhysicsTest, ::testing::WithParamInterface<StayPutCase> {};

TEST_P(StayPut, GravityMovesOnlyFreeDynamicBodies) {
    const StayPutCase c = GetParam();
    auto* o = object("Box", {0, 10, 0});
    auto* rb = body(o, c.kinematic, true);
    if (c.freezePositions) rb->FreezeAll();
    // FreezeAll has already frozen Y, and passing c.freezeY alone would undo that: it is false for
    // AllFrozenStays, so the box would fall.
    rb->setFreezePositionY(rb->freezePositionY() || c.freezeY);
    box(o, {1, 1, 1});
    step(50);  // one second
    const float y = o->transform().position().y;
    // One second of free fall is 4.905 m, so y ends near 5.1; the 0.3 m allows for the error of
    // stepping in 0.02 s slices. A held body must match exactly.
    if (c.shouldFall) EXPECT_NEAR(y, 10.0f - 0.5f * 9.81f, 0.3f);
    else EXPECT_EQ(y, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, StayPut,
                         ::testing::Values(StayPutCase{"DynamicFalls", false, false, false, true},
                                           StayPutCase{"KinematicStays", true, false, false, false},
                                           StayPutCase{"AllFrozenStays", false, true, false, false},
                                           StayPutCase{"HeightFrozenStays", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AFrozenBodyIsNotPushedOrTurnedByAMovingOne) {
    auto* wall = object("Wall", {0, 0, 0});
    auto* wallBody = body(wall, false, false);
    wallBody->setMass(5);
    wallBody->FreezeAll();
    box(wall, {1, 2, 4});
    // Ten times the wall's mass and 1 m off its centre along Z, so a free wall would be both
    // shoved and turned.
    auto* ram = object("Ram", {-4, 0.5f, 1.0f});
    auto* ramBody = body(ram, false, false);
    ramBody->setMass(50);
    ramBody->setVelocity({6, 0, 0});
    box(ram, {1, 1, 1});
    probe(wall, "wall");
    // The faces start 3 m apart, which takes 25 of the 60 steps at 6 m/s. They meet with the ram
    // at x = -1; with no wall it would reach 3.2.
    step(60);
    EXPECT_EQ(wall->transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(wall->transform().rotation(), tb::Quat(1, 0, 0, 0));
    EXPECT_LT(ram->transform().position().x, -0.9f) << "the ram stopped at the wall";
    const Lines j = take();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j.front(), "wall.CollisionEnter:Ram");
}

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    auto* pusher = object("Pusher", {-3, 0.5f, 0});
    body(pusher, true);
    box(pusher, {1, 1, 1});
    auto* ball = object("Ball", {0, 0.5f, 0});
    body(ball, false, false);
    ball->AddComponent<tb::SphereCollider>()->setRadius(0.5f);
    for (int i = 0; i < 40; ++i) {
        // 0.1 m per step is 5 m/s. The pusher meets the ball at x = -1, when i is 20, and ends at
        // 0.9.
        pusher->transform().setPosition({-3.0f + 0.1f * float(i), 0.5f, 0});
        step();
    }
    EXPECT_FLOAT_EQ(pusher->transform().position().x, -3.0f + 3.9f) << "nothing moves a kinematic body";
    EXPECT_GT(ball->transform().position().x, 0.5f) << "the ball was pushed ahead";
}

TEST_F(PhysicsTest, PlacingADynamicBodyByItsTransformTeleportsItAndClearsItsVelocity) {
    auto* o = object("Box", {0, 100, 0});
    auto* rb = body(o, false, true);
    box(o, {1, 1, 1});
    step(50);
    ASSERT_LT(rb->velocity().y, -9.0f);
    ASSERT_LT(o->transform().position().y, 96.0f) << "the pose is written back every step";

    o->transform().setPosition({5, 100, 0});
    step();
    EXPECT_EQ(o->transform().position().x, 5.0f);
    // One step from rest drops the box about 0.004 m. Had the old speed of nearly 10 m/s survived,
    // it would be about 0.2 m.
    EXPECT_NEAR(o->transform().position().y, 100.0f, 0.01f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f) << "falling again from rest";
}

TEST_F(PhysicsTest, SwitchingKinematicOnHoldsABodyAndOffLetsItFallAgainFromRest) {
    auto* o = object("Bus", {0, 50, 0});
    auto* rb = body(o, false, true);
    box(o, {1, 1, 1});
    step(25);
    rb->SetKinematic(true);  // as the game freezes the bus at a stop
    step();
    // Read after one step with the switch on, so the exact comparison below starts from a pose
    // already held.
    const float held = o->transform().position().y;
    step(25);
    EXPECT_EQ(o->transform().position().y, held);
    rb->SetKinematic(false);
    step();
    // The first fall had built up about 4.9 m/s; a speed of one step's worth, 0.196 m/s, shows it
    // was dropped and not resumed.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f);
    EXPECT_LT(o->transform().position().y, held);
}

}  // namespace
