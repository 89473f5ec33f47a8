// Turn hints at junctions: the arrow on the bus turns toward the target while the bus is in a
// junction zone, the hint shows right, left or straight with the distance of the previous step,
// goes away within 7 m of the junction, and never comes back once the bus has been in the bay.
#include "support/DrivingSceneFixture.hpp"

using namespace tbtest;
using tb::Vec3;

namespace {

struct TurnHints : DrivingScene {
    tb::SceneObject* target = nullptr;
    void SetUp() override {
        DrivingScene::SetUp();
        loadParking(0);
        target = engine.createObject("Target");
    }
    void aimAt(Vec3 at) {
        target->transform().setPosition(at);
        BusArrow::instance->Target = &target->transform();
    }
    std::string hint() const {
        if (!shown("Directions/Box")) return "none";
        const bool r = shown("Directions/Box/Right"), l = shown("Directions/Box/Left"),
                   s = shown("Directions/Box/Straight");
        if (r + l + s != 1) return "mixed";
        return r ? "right" : l ? "left" : "straight";
    }
    std::string label() const {
        return shown("Directions/Distance") ? DirectionUI::instance->_Distance->text : std::string("hidden");
    }
};

struct HintCase {
    const char* name;
    Vec3 target;  // the bus stands at (0, 0, 35) facing +Z
    const char* hint;
};
struct HintDirection : TurnHints, ::testing::WithParamInterface<HintCase> {};

TEST_P(HintDirection, ShowsTheSideTheTargetLiesOn) {
    const HintCase c = GetParam();
    aimAt(c.target);
    moveBus({0, 0, 35});
    step(2);
    EXPECT_EQ(hint(), c.hint);
}

INSTANTIATE_TEST_SUITE_P(Junction, HintDirection,
                         ::testing::Values(HintCase{"Right", {40, 0, 45}, "right"},
                                           HintCase{"RightBehind", {5, 0, -60}, "right"},
                                           HintCase{"Left", {-40, 0, 45}, "left"},
                                           HintCase{"LeftBehind", {-40, 0, -30}, "left"},
                                           HintCase{"Ahead", {0, 0, 200}, "straight"},
                                           HintCase{"SlightlyRightIsStillStraight", {10, 0, 135}, "straight"},
                                           HintCase{"SlightlyLeftIsStillStraight", {-10, 0, 135}, "straight"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnHints, TheLabelShowsThePreviousStepsDistanceAndTheHintGoesWithinSevenMetres) {
    aimAt({40, 0, 45});
    moveBus({0, 0, 33});
    step();
    EXPECT_EQ(hint(), "none") << "entering the junction decides nothing yet";
    step();
    EXPECT_EQ(hint(), "right");
    EXPECT_EQ(label(), "50 m") << "the first decision uses the arrow's stored distance";
    step();
    EXPECT_EQ(label(), "12 m");

    moveBus({0, 0, 38});  // 7 m from the junction's centre
    step();
    EXPECT_EQ(label(), "12 m");
    step();
    EXPECT_EQ(hint(), "right");
    EXPECT_EQ(label(), "7 m") << "the closing distance is still shown once";
    step();
    EXPECT_EQ(hint(), "none");
    EXPECT_EQ(label(), "hidden");

    moveBus({0, 0, 33});  // backing away inside the same junction keeps it off
    step(3);
    EXPECT_EQ(hint(), "none");

    moveBus({0, 0, 0});  // out of the junction: reset for the next one
    step();
    EXPECT_FALSE(DirectionUI::instance->turnOff);
    EXPECT_FALSE(BusArrow::instance->dontuseTargetDirection);
    moveBus({0, 0, 33});
    step(2);
    EXPECT_EQ(hint(), "right");
}

TEST_F(TurnHints, AStraightHintHidesTheLabelAndNeverTurnsHintsOff) {
    aimAt({0, 0, 200});
    moveBus({0, 0, 40});
    step(3);
    EXPECT_EQ(hint(), "straight");
    EXPECT_EQ(label(), "hidden");
    EXPECT_FALSE(DirectionUI::instance->turnOff);
}

TEST_F(TurnHints, LeavingTheJunctionHidesTheHint) {
    aimAt({-40, 0, 45});
    moveBus({0, 0, 33});
    step(2);
    EXPECT_EQ(hint(), "left");
    moveBus({0, 0, 0});
    step();
    EXPECT_EQ(hint(), "none");
    EXPECT_EQ(label(), "hidden");
}

TEST_F(TurnHints, NoHintWhileTheArrowIsToldNotTo) {
    aimAt({40, 0, 45});
    BusArrow::instance->dontuseTargetDirection = true;
    moveBus({0, 0, 33});
    step(3);
    EXPECT_EQ(hint(), "none");
}

TEST_F(TurnHints, NeverAgainOnceTheBusHasBeenInTheBay) {
    // Through both checkpoints and into the bay, then out and back through the junction.
    moveBus({0, 0, 20});
    step();
    moveBus({0, 0, 80});
    step();
    moveBus({0, 0, 120});
    step(5);
    moveBus({0, 0, 200});
    step();
    aimAt({40, 0, 45});
    moveBus({0, 0, 33});
    step(3);
    moveBus({0, 0, 0});  // leaving the junction clears the arrow's own switch...
    step();
    EXPECT_FALSE(BusArrow::instance->dontuseTargetDirection);
    moveBus({0, 0, 33});
    step(3);
    EXPECT_EQ(hint(), "none") << "...but a parked bus gets no more hints";
}

}  // namespace
