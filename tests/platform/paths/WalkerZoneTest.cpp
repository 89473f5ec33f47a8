// A passenger walking a door path carried by a bus that is still rolling: its trigger collider
// goes into the door zone (a trigger on the bus's body) and out again, and both sides hear it.
#include "support/PhysicsFixture.hpp"

#include "platform/paths/PathContainer.hpp"
#include "platform/paths/PathWalker.hpp"

#include <algorithm>

using namespace tbtest;
using tb::Vec3;

namespace {

// The lines of one probe about one other object, without the labels.
Lines about(const Lines& all, const std::string& label, const std::string& other) {
    Lines out;
    for (const auto& l : all) {
        if (l.rfind(label + ".", 0) != 0) continue;
        const auto colon = l.rfind(':');
        if (l.substr(colon + 1) != other) continue;
        out.push_back(l.substr(label.size() + 1, colon - label.size() - 1));
    }
    return out;
}

// Enter first, then only stays, then one exit at the end.
void expectEnterStaysExit(const Lines& lines) {
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "TriggerEnter");
    EXPECT_EQ(lines.back(), "TriggerExit");
    EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end() - 1, [](const std::string& l) {
        return l == "TriggerStay";
    })) << ::testing::PrintToString(lines);
}

struct BusCase {
    const char* name;
    bool kinematicBus;  // moved by its transform, or a dynamic body moved by the physics step
};
struct DoorPathWalk : PhysicsTest, ::testing::WithParamInterface<BusCase> {};

TEST_P(DoorPathWalk, GetsEnterAndLeaveFromTheDoorZone) {
    const BusCase c = GetParam();
    const Vec3 busVelocity{0, 0, 4};  // faster than the passenger walks

    // The bus: a 12 m body, a door zone beside its right flank, a door path from 4 m out to the
    // aisle. All of it rides on the body.
    auto* bus = object("Bus", {0, 0, 0});
    auto* busBody = body(bus, c.kinematicBus);
    box(bus, {2.6f, 3.0f, 12.0f});
    auto* zone = object("DoorZone", {2.2f, 0, 3}, bus);
    box(zone, {1.2f, 3.0f, 1.6f}, true);
    zone->tag = "exitbus";
    probe(zone, "zone");
    auto* pathObj = object("DoorPath", {0, 0, 0}, bus);
    auto* path = pathObj->AddComponent<tb::PathContainer>();
    for (const Vec3 p : {Vec3{6, 0, 3}, Vec3{4, 0, 3}, Vec3{0.5f, 0, 3}}) object("W", p, pathObj);

    // The passenger: a rigid body without gravity, a trigger capsule and its walker.
    auto* man = object("Passenger", {6, 0, 3});
    body(man, false, false);
    auto* capsule = man->AddComponent<tb::CapsuleCollider>();
    capsule->setRadius(0.3f);
    capsule->setHeight(1.8f);
    capsule->setTrigger(true);
    probe(man, "man");
    auto* walker = man->AddComponent<tb::PathWalker>();
    walker->SetPathContainer(path);
    walker->speed = 1.5f;

    step();
    if (!c.kinematicBus) busBody->setVelocity(busVelocity);
    walker->StartMoving();
    const float startZ = bus->transform().position().z;
    for (int i = 0; i < 500 && walker->isMoving(); ++i) {
        if (c.kinematicBus) bus->transform().translate(busVelocity * 0.02f);
        step();
    }
    ASSERT_TRUE(walker->finished()) << "the passenger reaches the aisle of the moving bus";
    EXPECT_GT(bus->transform().position().z - startZ, 10.0f) << "the bus kept rolling throughout";
    const Vec3 inBus = bus->transform().inverseTransformPoint(man->transform().position());
    EXPECT_NEAR(inBus.x, 0.5f, 0.1f);
    EXPECT_NEAR(inBus.z, 3.0f, 0.1f);
    step(2);

    const Lines all = take();
    SCOPED_TRACE(::testing::PrintToString(all));
    expectEnterStaysExit(about(all, "zone", "Passenger"));
    expectEnterStaysExit(about(all, "man", "DoorZone"));
}

INSTANTIATE_TEST_SUITE_P(Buses, DoorPathWalk,
                         ::testing::Values(BusCase{"DynamicBus", false}, BusCase{"KinematicBus", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
