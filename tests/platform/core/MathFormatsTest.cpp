/*
 * Pins down the conventions of the engine's maths and number texts: which way angles turn, how
 * poses pass from parent to child, and how numbers are written. Rotations are checked through the
 * vectors they turn and by converting to angles and back. Floating-point poses are compared with a
 * tolerance, formatted texts exactly.
 */
#include "platform/core/Engine.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Transform.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Euler, PositiveYawTurnsForwardTowardRightAndAnglesReadBackInRange) {
    const tb::Vec3 f = tb::eulerToQuat({0, 90, 0}) * tb::Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    const tb::Vec3 down = tb::eulerToQuat({30, 0, 0}) * tb::Vec3(0, 0, 1);
    EXPECT_LT(down.y, 0) << "a positive pitch tips forward down";
    struct Case {
        tb::Vec3 in, out;
    };
    // Angles read back within 0 to 360, so -90 returns as 270, and the pair -10 and 370 as 350 and
    // 10.
    for (const Case& c :
         {Case{{10, 20, 30}, {10, 20, 30}}, Case{{0, -90, 0}, {0, 270, 0}}, Case{{-10, 370, 0}, {350, 10, 0}},
          Case{{0, 0, 0}, {0, 0, 0}}, Case{{45, 135, 200}, {45, 135, 200}}}) {
        const tb::Vec3 e = tb::quatToEuler(tb::eulerToQuat(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0);
            EXPECT_LT(e[i], 360);
            const float d = std::fabs(e[i] - c.out[i]);
            // A value just below 360 is the same angle as 0: 359.999 against 0 differs by 359.999,
            // which the second test accepts.
            EXPECT_TRUE(d < 1e-2f || std::fabs(d - 360) < 1e-2f) << i << ": " << e[i] << " vs " << c.out[i];
        }
    }
    // At straight down the yaw carries the whole turn.
    const tb::Quat q = tb::eulerToQuat({90, 40, 0});
    const tb::Quat back = tb::eulerToQuat(tb::quatToEuler(q));
    // Compares the rotations and not the angles, since at this pitch yaw and roll turn about the
    // same axis. The absolute value is needed because a quaternion and its negative are the same
    // rotation.
    EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1, 1e-5);
}

TEST(TransformTree, WorldPoseFollowsParentsAndReparentingKeepsItWhenAsked) {
    tb::Engine engine;
    auto* bus = engine.createObject("Bus");
    auto* door = engine.createObject("Door", bus);
    bus->transform().setPosition({10, 0, 0});
    bus->transform().setEulerAngles({0, 90, 0});
    door->transform().setLocalPosition({0, 0, 2});  // two metres ahead of the bus
    const tb::Vec3 p = door->transform().position();
    // The bus's yaw of 90 turns the door's local (0, 0, 2) into (2, 0, 0), and adding the bus at x
    // = 10 gives 12.
    EXPECT_NEAR(p.x, 12, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    EXPECT_NEAR(door->transform().inverseTransformPoint(p).x, 0, 1e-5);
    // With true the world pose is kept, so without a parent the local x becomes 12; the false
    // below then carries that 12 over unchanged as the local position.
    door->transform().setParent(nullptr, true);
    EXPECT_NEAR(door->transform().position().x, 12, 1e-5);
    door->transform().setParent(&bus->transform(), false);
    EXPECT_NEAR(door->transform().localPosition().x, 12, 1e-5) << "without keeping, the local pose stays";
    auto* look = engine.createObject("Look");
    look->transform().lookAt({5, 0, 0});
    EXPECT_NEAR(look->transform().forward().x, 1, 1e-5);
    look->transform().setPosition({1, 0, 0});
    look->transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // A positive quarter turn about the y axis takes right to backward, so (1, 0, 0) ends at (0,
    // 0, -1).
    EXPECT_NEAR(look->transform().position().z, -1, 1e-5);
}

TEST(Formats, TheGamesNumberFormats) {
    tb::fmtx::setGroupSeparatorForTests(",");
    struct Case {
        long long v;
        const char* text;
    };
    // Zero gives an empty text, not "0", and the minus sign stays outside the grouping.
    for (const Case& c : {Case{0, ""}, Case{5, "5"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{-2500, "-2,500"}})
        EXPECT_EQ(tb::fmtx::groupedInt(c.v), c.text) << c.v;
    tb::fmtx::setGroupSeparatorForTests(".");
    EXPECT_EQ(tb::fmtx::groupedInt(1000), "1.000");
    // The separator is a shared setting, so the comma is put back after the dot has been tried.
    tb::fmtx::setGroupSeparatorForTests(",");
    EXPECT_EQ(tb::fmtx::minutesSeconds(0, 5), "0:05");
    EXPECT_EQ(tb::fmtx::minutesSeconds(12, 30), "12:30");
    EXPECT_EQ(tb::fmtx::twoDigits(3), "03");
    EXPECT_EQ(tb::fmtx::twoDigits(10), "10");
    EXPECT_EQ(tb::fmtx::fixed0(249.5), "250");
    EXPECT_EQ(tb::fmtx::fixed0(1200), "1200");
    // Rounds to zero without leaving a minus sign in front.
    EXPECT_EQ(tb::fmtx::fixed0(-0.4), "0");
}

}  // namespace
