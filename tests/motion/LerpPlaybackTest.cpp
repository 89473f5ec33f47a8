// Lerp runs: the owner and a touching object moving through the points with one total time or
// a time per point, ping-pong and its return leg, speed, look-at, pause and the failures.
// Frames are 1/64 s: a segment of T seconds with the test "at most" lasts T x 64 + 1 frames, one
// with "below" T x 64 frames.
#include "support/LerpFixture.hpp"

#include <functional>

namespace {

using tb::Vec3;
using tbtest::near3;

// Positions of one object at the end of every frame, the first frame (the one in which the run
// starts) at index 0.
struct Trace {
    std::vector<Vec3> at;
    std::vector<bool> finished;
    std::vector<tb::Quat> facing;
};

struct LerpPlayback : tbtest::LerpScene {
    // A square path from an owner at the origin: (3,0,0), (3,0,3), (0,0,3).
    static std::vector<Vec3> square() { return {{3, 0, 0}, {3, 0, 3}, {0, 0, 3}}; }

    Trace run(const std::string& name, int n, const std::string& moving = "", std::function<void(int)> each = nullptr) {
        Trace t;
        const std::string who = moving.empty() ? name : moving;
        auto* s = lerp(name);
        for (int j = 0; j < n; ++j) {
            if (j == 0) s->m_lerpFinished = false;  // so the trace shows when the run ends
            if (each) each(j);
            engine->frame(kFrame);
            t.at.push_back(pos(who));
            t.finished.push_back(s->m_lerpFinished);
            t.facing.push_back(obj(who)->transform().rotation());
        }
        return t;
    }
    void start(const json& objects) { load(objects); }
};

TEST_F(LerpPlayback, GlobalTimeSharesTheTimeAmongThePointsSnapsOntoEachAndMovesTheHolderOn) {
    start(json::array({owner("Car", {0, 0, 0}, square(), {{"m_lerpTime", 3}}, true)}));
    const Trace t = run("Car", 200);
    EXPECT_TRUE(near3(t.at[0], {0, 0, 0}));
    EXPECT_TRUE(near3(t.at[32], {1.5f, 0, 0}));
    EXPECT_TRUE(near3(t.at[64], {3, 0, 0}));
    EXPECT_TRUE(near3(t.at[65 + 32], {3, 0, 1.5f}));
    EXPECT_TRUE(near3(t.at[130 + 32], {1.5f, 0, 3}));
    // Three segments of 1 s, each up to one frame longer.
    EXPECT_FALSE(t.finished[194]);
    EXPECT_TRUE(t.finished[195]);
    EXPECT_TRUE(near3(t.at[195], {0, 0, 3}));
    // The holder sits on the owner's new place, and the path with it.
    auto* s = lerp("Car");
    EXPECT_EQ(s->LerpHolder->parent(), obj("Car"));
    EXPECT_TRUE(near3(s->LerpHolder->transform().position(), {0, 0, 3}));
    EXPECT_TRUE(near3(s->m_LerpPoints[0]->transform().position(), {3, 0, 3}));
    EXPECT_TRUE(near3(s->m_startPoint, {0, 0, 3}));
}

TEST_F(LerpPlayback, PingPongGoesBackThroughThePointsAndReturnsToTheStart) {
    start(json::array({owner("Car", {0, 0, 0}, square(), {{"m_lerpTime", 3}, {"m_pingPong", true}}, true)}));
    const Trace t = run("Car", 400);
    EXPECT_TRUE(near3(t.at[194], {0, 0, 3}));
    EXPECT_TRUE(near3(t.at[195 + 32], {1.5f, 0, 3}));  // back toward point 1
    EXPECT_TRUE(near3(t.at[260 + 32], {3, 0, 1.5f}));  // and point 0
    EXPECT_TRUE(near3(t.at[325 + 32], {1.5f, 0, 0}));  // the return leg, T long
    EXPECT_FALSE(t.finished[389]);
    EXPECT_TRUE(t.finished[390]);
    EXPECT_TRUE(near3(t.at[390], {0, 0, 0}));
    auto* s = lerp("Car");
    EXPECT_EQ(s->LerpHolder->parent(), obj("Car"));
    EXPECT_TRUE(near3(s->m_LerpPoints[2]->transform().position(), {0, 0, 3}));
}

struct SpeedCase {
    float speed;
    float lerpTime;
    bool loop;
    std::vector<std::pair<int, Vec3>> expect;  // frame index, position
    int finishedAt;
};

TEST_F(LerpPlayback, SpeedScalesTheProgressOfEverySegment) {
    // Two points (2,0,0), (2,0,2), ping-pong, T = 1 s unless lerpTime 0.
    const std::vector<SpeedCase> cases = {
        // Twice as fast: there after half the segment, then waiting.
        {2, 2, false, {{16, {1, 0, 0}}, {32, {2, 0, 0}}, {60, {2, 0, 0}}, {65 + 16, {2, 0, 1}}}, 259},
        // Half as fast: halfway, then the snap onto the point; back and return end halfway; the
        // final snap puts it on the start.
        {0.5f,
         2,
         false,
         {{64, {1, 0, 0}},
          {65, {2, 0, 0}},
          {129, {2, 0, 1}},
          {130, {2, 0, 2}},
          {194, {2, 0, 1}},
          {195, {2, 0, 1}},
          {259, {1, 0, 0.5f}},
          {260, {0, 0, 0}}},
         259},
        // Looping: no final snap.
        {0.5f, 2, true, {{259, {1, 0, 0.5f}}, {260, {1, 0, 0.5f}}, {280, {1, 0, 0.5f}}}, -1},
        // No time: a frame per forward segment, no move back, then the snap onto the start.
        {1, 0, false, {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {2, 0, 2}}, {3, {2, 0, 2}}, {4, {0, 0, 0}}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " time " << c.lerpTime << " loop " << c.loop);
        // A time of 0 is refused in content; a script can still set it.
        newScene(
            json::array(
                {owner("Car", {0, 0, 0}, {{2, 0, 0}, {2, 0, 2}}, {{"m_pingPong", true}, {"m_speed", c.speed}}, false)}),
            [&](LerpPathScript& s) { s.m_lerpTime = c.lerpTime; }, "Car");
        auto* s = lerp("Car");
        s->m_loop = false;
        s->m_lerpFinished = false;
        s->StartLerp();  // starts within the frame before the trace's first
        s->m_loop = c.loop;
        Trace t;
        for (int j = 0; j < 300; ++j) {
            t.at.push_back(pos("Car"));
            t.finished.push_back(s->m_lerpFinished);
            engine->frame(kFrame);
        }
        for (auto& [j, p] : c.expect) EXPECT_TRUE(near3(t.at[size_t(j)], p)) << "frame " << j;
        if (c.finishedAt >= 0) {
            EXPECT_FALSE(t.finished[size_t(c.finishedAt)]);
            EXPECT_TRUE(t.finished[size_t(c.finishedAt + 1)]);
        }
    }
}

TEST_F(LerpPlayback, PerPointTimesGiveEachSegmentItsOwnDuration) {
    start(json::array({owner("Lift", {0, 0, 0}, square(),
                             {{"m_dynamicTime", true},
                              {"m_pingPong", true},
                              {"m_backToObjectTime", 1.5},
                              {"m_dynamicPointTimes", {{{"m_time", 1}}, {{"m_time", 2}}, {{"m_time", 0.5}}}}},
                             true)}));
    const Trace t = run("Lift", 560);
    // Forward (below): 64, 128 and 32 frames; back (at most) 129 and 65; the return leg 97.
    EXPECT_TRUE(near3(t.at[32], {1.5f, 0, 0}));
    EXPECT_TRUE(near3(t.at[64 + 64], {3, 0, 1.5f}));
    EXPECT_TRUE(near3(t.at[192 + 16], {1.5f, 0, 3}));
    EXPECT_TRUE(near3(t.at[224 + 64], {1.5f, 0, 3}));
    EXPECT_TRUE(near3(t.at[353 + 32], {3, 0, 1.5f}));
    EXPECT_TRUE(near3(t.at[418 + 48], {1.5f, 0, 0}, 0.05f));
    EXPECT_FALSE(t.finished[514]);
    EXPECT_TRUE(t.finished[515]);
    EXPECT_TRUE(near3(t.at[515], {0, 0, 0}));
    EXPECT_TRUE(tb::Log::contains("3"));
}

TEST_F(LerpPlayback, APerPointTimeOfZeroReachesThePointInTheSameFrame) {
    // Content may not hold a time of 0 (the loader refuses it); a script can still set one.
    const json lift = json::array(
        {owner("Lift", {0, 0, 0}, {{0, 4, 0}, {0, 4, 4}},
               {{"m_dynamicTime", true}, {"m_dynamicPointTimes", {{{"m_time", 0}}, {{"m_time", 1}}}}}, true)});
    EXPECT_NE(loadError(lift).find("m_dynamicPointTimes[0].m_time is 0; a segment takes from 0.001 to 86400 s"),
              std::string::npos);
    json timed = lift;
    timed[0]["components"][0]["m_dynamicPointTimes"][0]["m_time"] = 1;
    loadChanged(timed, "Lift", [](LerpPathScript& s) { s.m_dynamicPointTimes[0].m_time = 0; });
    const Trace t = run("Lift", 70);
    EXPECT_TRUE(near3(t.at[0], {0, 4, 0}));
    EXPECT_TRUE(near3(t.at[32], {0, 4, 2}));
    EXPECT_TRUE(t.finished[64]);
}

TEST_F(LerpPlayback, PauseHoldsTheMoverStillAndResumesWhereItStopped) {
    start(json::array({owner("Car", {0, 0, 0}, square(), {{"m_lerpTime", 3}}, true)}));
    auto* s = lerp("Car");
    const Trace t = run("Car", 140, "", [&](int j) {
        if (j == 33 || j == 53) s->ToggleLerp();
    });
    EXPECT_TRUE(near3(t.at[32], {1.5f, 0, 0}));
    for (int j = 33; j < 53; ++j) EXPECT_TRUE(near3(t.at[size_t(j)], {1.5f, 0, 0})) << j;
    EXPECT_TRUE(near3(t.at[53 + 15], {2.25f, 0, 0}));
    EXPECT_TRUE(near3(t.at[84], {3, 0, 0}));
    EXPECT_TRUE(near3(t.at[85 + 32], {3, 0, 1.5f}));
}

TEST_F(LerpPlayback, APointMovedDuringItsSegmentDoesNotChangeItsTarget) {
    start(json::array({owner("Car", {0, 0, 0}, square(), {{"m_lerpTime", 3}}, true)}));
    auto* s = lerp("Car");
    const Trace t = run("Car", 66, "", [&](int j) {
        if (j == 10) s->m_LerpPoints[0]->transform().setPosition({50, 0, 50});
    });
    EXPECT_TRUE(near3(t.at[64], {3, 0, 0}));
    EXPECT_TRUE(near3(t.at[65], {3, 0, 0}));
}

TEST_F(LerpPlayback, LookAtTurnsTheMoverOnlyWhenASegmentBegins) {
    start(json::array({owner("Car", {0, 0, 0}, square(), {{"m_lerpTime", 3}, {"m_lookAtNextPoint", true}}, true)}));
    auto* car = obj("Car");
    const Trace t = run("Car", 140, "", [&](int j) {
        if (j == 20) car->transform().setRotation(tb::eulerToQuat({0, 45, 0}));  // a knock mid-segment stays
    });
    auto forward = [](const tb::Quat& q) { return q * Vec3(0, 0, 1); };
    EXPECT_TRUE(near3(forward(t.facing[5]), {1, 0, 0}));
    EXPECT_TRUE(near3(forward(t.facing[60]), forward(tb::eulerToQuat({0, 45, 0}))));
    EXPECT_TRUE(near3(forward(t.facing[70]), {0, 0, 1}));
    EXPECT_TRUE(near3(forward(t.facing[135]), {-1, 0, 0}));
}

TEST_F(LerpPlayback, AnotherObjectWaitsOneSegmentAtTheLastPointBeforeGoingBack) {
    start(json::array({owner("Ferry", {0, 0, 0}, {{0, 0, 4}, {0, 0, 8}},
                             {{"m_lerpTime", 2}, {"m_pingPong", true}, {"m_actAsATrigger", true}}),
                       {{"name", "Bus"}, {"tag", "Player"}, {"position", {4, 0, 0}}}}));
    frames(1);
    auto* s = lerp("Ferry");
    Trace t;
    bool started = false;
    t = run("Ferry", 330, "Bus", [&](int j) {
        if (j == 0 && !started) {
            started = true;
            s->StartCoroutine(s->LerpWithGlobalTimeOtherObj(s->m_LerpPoints, s->m_lerpTime, obj("Bus")));
        }
    });
    // Forward (below): 64 frames a point; then 64 frames waiting on the last; back to point 0.
    EXPECT_TRUE(near3(t.at[63 + 32], {0, 0, 6}, 0.1f));
    for (int j : {128, 160, 190}) EXPECT_TRUE(near3(t.at[size_t(j)], {0, 0, 8})) << j;
    EXPECT_TRUE(near3(t.at[192 + 32], {0, 0, 6}, 0.1f));
    EXPECT_TRUE(near3(t.at[300], {0, 0, 4}, 0.1f));  // "below" stops a frame short; no snap going back
    EXPECT_TRUE(near3(pos("Ferry"), {0, 0, 0}));
    EXPECT_FALSE(s->m_lerpFinished);  // other-object runs leave it as it was
}

TEST_F(LerpPlayback, BrokenPathsEndTheRunWithALineInTheLog) {
    struct Case {
        const char* what;
        json fields;
        std::function<void(LerpPathScript&)> breakIt;
        const char* logged;
        bool duringTheRun = false;
    };
    const std::vector<Case> cases = {
        {"a point destroyed",
         {{"m_lerpTime", 3}},
         [&](LerpPathScript& s) { engine->discard(s.m_LerpPoints[1]); },
         "point 1 is missing"},
        {"a time missing",
         {{"m_dynamicTime", true},
          {"m_dynamicPointTimes", {{{"m_time", 1}}, {{"m_time", 1}}, {{"m_time", 1}}, {{"m_time", 1}}}}},
         [](LerpPathScript& s) { s.m_dynamicPointTimes.resize(1); },
         "no time for point 1"},
        {"the list changed",
         {{"m_lerpTime", 3}},
         [](LerpPathScript& s) { s.m_LerpPoints.pop_back(); },
         "the point list changed",
         true},
        {"no points",
         {{"m_lerpTime", 3}},
         [](LerpPathScript& s) { s.m_LerpPoints.clear(); },
         "no points to move through"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newScene(json::array({owner("Car", {0, 0, 0}, square(), c.fields, false)}));
        auto* s = lerp("Car");
        s->m_loop = true;
        if (c.breakIt && !c.duringTheRun) c.breakIt(*s);
        s->StartLerp();
        frames(30);
        if (c.breakIt && c.duringTheRun) c.breakIt(*s);
        frames(300);
        EXPECT_TRUE(tb::Log::contains(c.logged));
        // The loop idles from then on, and the mover stays where the failure left it.
        EXPECT_FALSE(s->m_lerpFinished);
        const Vec3 here = pos("Car");
        frames(100);
        EXPECT_TRUE(near3(pos("Car"), here));
    }
}

}  // namespace
