// Point authoring on a lerp owner: spawning, renumbering, deleting and re-parenting the points
// and editing the per-point times.
#include "support/LerpFixture.hpp"

#include "motion/LerpPointData.hpp"
#include "platform/render/MeshRenderer.hpp"

namespace {

using tb::Vec3;
using tbtest::near3;

// Each case starts from a door at (10,0,0) whose two points lie (5,0,0) and (0,0,9) from it, so
// world places below are those offsets plus the door's. Elsewhere is a separate object that serves
// as a foreign parent. One frame runs before the path script is looked up, and a missing script
// ends the set-up.
struct LerpAuthoring : tbtest::LerpScene {
    LerpPathScript* door = nullptr;
    void SetUp() override {
        LerpScene::SetUp();
        load(json::array({owner("Door", {10, 0, 0}, {{5, 0, 0}, {0, 0, 9}}), {{"name", "Elsewhere"}}}));
        frames(1);
        door = lerp("Door");
        ASSERT_NE(door, nullptr);
    }
    // Reads through every entry of the list, so it can only be called while no entry points to a
    // destroyed object; after a discard, Refresh has to come first.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto* p : door->m_LerpPoints) out.push_back(p->name);
        return out;
    }
    // Counts the markers found under the door instead of the list's entries, so a point that left
    // the list but stayed in the hierarchy still shows.
    int pointObjects() const {
        return int(engine->findAny("Door")->GetComponentsInChildren<LerpPointData>(true).size());
    }
};

TEST_F(LerpAuthoring, SpawnPointsReplacesEveryPointByNewOnesAtTheOffsetUnderTheHolder) {
    // The id is kept, not the pointer, because the object is destroyed by the call and can then
    // only be asked for by id.
    const auto old = door->m_LerpPoints[0]->id();
    door->m_numberOfPoints = 3;
    door->SpawnPoints();
    EXPECT_EQ(engine->objectById(old), nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"Door_LerpPoint_1", "Door_LerpPoint_2", "Door_LerpPoint_3"}));
    EXPECT_EQ(pointObjects(), 3);
    for (auto* p : door->m_LerpPoints) {
        // All three share one place, the door's (10,0,0) plus an offset of (0,0,2); unlike
        // singular points they do not chain.
        EXPECT_TRUE(near3(p->transform().position(), {10, 0, 2}));
        EXPECT_EQ(p->parent(), door->LerpHolder);
        EXPECT_NE(p->GetComponent<LerpPointData>(), nullptr);
    }
    // A count of zero is valid and clears the path, objects included.
    door->m_numberOfPoints = 0;
    door->SpawnPoints();
    EXPECT_TRUE(door->m_LerpPoints.empty());
    EXPECT_EQ(pointObjects(), 0);
}

TEST_F(LerpAuthoring, SingularPointsChainFromTheLastPointAndRemoveFromTheEnd) {
    // With the list empty the first point is placed from the owner, and each later one from the
    // point before it: z is 2, then 4, then 6.
    door->DeleteAll();
    for (int i = 0; i < 3; ++i) door->SpawnSingularPoint();
    ASSERT_EQ(door->m_LerpPoints.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near3(door->m_LerpPoints[size_t(i)]->transform().position(), {10, 0, 2.0f * float(i + 1)}));
    EXPECT_EQ(door->m_LerpPoints[2]->name, "Door_LerpPoint_3");
    EXPECT_EQ(door->m_numberOfPoints, 3);
    EXPECT_EQ(door->m_numberOfPointsShownToPlayer, 3);
    door->m_pointSpawnerOffset = Vec3(1, 0, 0);
    door->SpawnSingularPoint();
    // The changed offset applies to the last point only: (10,0,6) plus (1,0,0) gives (11,0,6), and
    // earlier points stay put.
    EXPECT_TRUE(near3(door->m_LerpPoints[3]->transform().position(), {11, 0, 6}));

    const auto last = door->m_LerpPoints.back()->id();
    door->RemoveSingularPoint();
    EXPECT_EQ(engine->objectById(last), nullptr);
    EXPECT_EQ(door->m_numberOfPoints, 3);
    EXPECT_EQ(door->m_numberOfPointsShownToPlayer, 3);
    for (int i = 0; i < 3; ++i) door->RemoveSingularPoint();
    EXPECT_EQ(door->m_numberOfPoints, 0);
    // The count is set apart from the empty list on purpose: a removal that lowered it without
    // looking at the list would leave 4.
    door->m_numberOfPoints = 5;
    door->RemoveSingularPoint();  // an empty list: nothing changes
    EXPECT_EQ(door->m_numberOfPoints, 5);
    EXPECT_TRUE(door->m_LerpPoints.empty());
}

TEST_F(LerpAuthoring, RefreshDropsDestroyedPointsAndRenumbersTheRest) {
    door->m_numberOfPoints = 3;
    door->SpawnPoints();
    // The middle point goes, so the former third must move up and take the name ending in 2, and
    // the count must follow the list.
    engine->discard(door->m_LerpPoints[1]);
    door->Refresh();
    EXPECT_EQ(names(), (std::vector<std::string>{"Door_LerpPoint_1", "Door_LerpPoint_2"}));
    EXPECT_EQ(door->m_numberOfPoints, 2);
}

// The two counts part here: the one shown to the player follows the list down to 0, while
// m_numberOfPoints stays at 4 because SpawnPoints reads it as its input.
TEST_F(LerpAuthoring, DeleteAllKeepsTheCountSoSpawnPointsRecreatesThem) {
    door->m_numberOfPoints = 4;
    door->m_numberOfPointsShownToPlayer = 4;
    door->SpawnPoints();
    door->DeleteAll();
    EXPECT_TRUE(door->m_LerpPoints.empty());
    EXPECT_EQ(pointObjects(), 0);
    EXPECT_EQ(door->m_numberOfPointsShownToPlayer, 0);
    EXPECT_EQ(door->m_numberOfPoints, 4);
    door->SpawnPoints();
    EXPECT_EQ(door->m_LerpPoints.size(), 4u);
    EXPECT_EQ(pointObjects(), 4);
}

TEST_F(LerpAuthoring, TimeEntriesAreAddedAtZeroAndRemovedByIndex) {
    door->AddNew();
    door->AddNew();
    // Marks the second entry, so that removing index 0 can be told from removing the last one.
    door->m_dynamicPointTimes[1].m_time = 3;
    door->Remove(0);
    ASSERT_EQ(door->m_dynamicPointTimes.size(), 1u);
    EXPECT_EQ(door->m_dynamicPointTimes[0].m_time, 3);
    door->Remove(7);  // out of range: logged, nothing removed
    EXPECT_EQ(door->m_dynamicPointTimes.size(), 1u);
    EXPECT_TRUE(tb::Log::contains("no time entry 7"));
}

TEST_F(LerpAuthoring, HolderAndPointsChangeParentKeepingOrMovingTheirPlace) {
    auto& holder = door->LerpHolder->transform();
    door->RemoveHolderFromParent();
    EXPECT_EQ(holder.parent(), nullptr);
    holder.setPosition({30, 0, 0});
    // This way of attaching keeps the world place, so the holder stays at x 30; the plain attach
    // below puts it back on the door at x 10. The points travel with the holder, which is why the
    // first is at x 15 again afterwards.
    door->AttachHolderToParentPingPong();
    EXPECT_EQ(holder.parent(), &door->transform());
    EXPECT_TRUE(near3(holder.position(), {30, 0, 0}));
    door->AttachHolderToParent();
    EXPECT_TRUE(near3(holder.position(), {10, 0, 0}));

    auto* p0 = door->m_LerpPoints[0];
    door->RemovePointsFromParent();
    EXPECT_EQ(p0->parent(), nullptr);
    EXPECT_TRUE(near3(p0->transform().position(), {15, 0, 0}));
    ASSERT_EQ(door->AttachPointOffsets.size(), 2u);
    // The stored offset is relative to the holder; the point's world place would be (10,0,9).
    EXPECT_TRUE(near3(door->AttachPointOffsets[1], {0, 0, 9}));
    door->AttachPointsToParentPingPong();
    EXPECT_EQ(p0->parent(), door->LerpHolder);
    EXPECT_TRUE(near3(p0->transform().position(), {15, 0, 0}));

    // Re-attached to the owner, shifted by the owner's local position less the start point.
    door->m_startPoint = Vec3(4, 0, 0);
    door->AttachPointsToParent();
    EXPECT_EQ(p0->parent(), door->object());
    // The door has no parent, so its local position is its world one, and the sum comes to
    // (11,0,0).
    EXPECT_TRUE(near3(p0->transform().localPosition(), Vec3(5, 0, 0) + Vec3(10, 0, 0) - Vec3(4, 0, 0)));
    // With a parent: shifted by its local position, then re-parented keeping the world place.
    auto* other = obj("Elsewhere");
    other->transform().setLocalPosition({0, 1, 0});
    // Read after the attach above, so it is (11,0,0) and the next shift is measured from there.
    const Vec3 before = p0->transform().localPosition();
    door->AttachPointsToParent(&other->transform());
    EXPECT_TRUE(near3(p0->transform().localPosition(), before + Vec3(0, 1, 0)));
}

TEST_F(LerpAuthoring, HiddenPointsAreStillThereAndAPointWithoutARendererIsReported) {
    auto scene = json::array({owner("Gate", {0, 0, 0}, {{0, 0, 4}, {0, 0, 8}},
                                    {{"m_seeLerpPointsAtRunTime", false}, {"m_lerpTime", 1}}, true)});
    newScene(scene);
    auto* gate = lerp("Gate");
    for (auto* p : gate->m_LerpPoints) EXPECT_FALSE(p->GetComponent<tb::MeshRenderer>()->enabled());
    // The 1 s is shared by two points, about 33 frames each, so 80 frames cover the whole path.
    frames(80);
    EXPECT_TRUE(near3(pos("Gate"), {0, 0, 8}));

    // A bare point: the game refuses it as check-content does, and a renderer gone by the time
    // the path starts stops its set-up there with a line in the log.
    json bare = scene;
    // Without its template the child brings no renderer. Messages count points from 0 while names
    // count from 1, so point 0 is Gate_LerpPoint_1.
    bare[0]["children"][0]["children"][0].erase("template");
    EXPECT_NE(loadError(bare).find("point 0 (\"Gate/Holder/Gate_LerpPoint_1\") has no mesh renderer, which "
                                   "m_seeLerpPointsAtRunTime false hides"),
              std::string::npos);
    newScene(
        scene, [](LerpPathScript& s) { s.m_LerpPoints[0] = s.LerpHolder; }, "Gate");
    EXPECT_TRUE(tb::Log::contains("point 0 has no mesh renderer"));
}

}  // namespace
