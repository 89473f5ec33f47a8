// Every level of both modes, driven by the autopilot and recorded, runs again from its recording
// to the same end: the same frame, level time and game time, and the bus at the same pose to the
// bit. The level's first finish is also kept as its best run, which repeats the same way.
#include "support/LevelRun.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

struct Case {
    int mode;
    int level;
};

class LevelReplay : public ::testing::TestWithParam<Case> {};

TEST_P(LevelReplay, TheAutopilotsRecordedRunRepeatsToTheBit) {
    const Case c = GetParam();
    const char* name = c.mode == tbtest::kPickDrop ? "pickdrop" : "parking";
    tbtest::LevelRun run;
    run.mode = c.mode;
    run.level = c.level;
    run.before = "record run.tbrun";
    run.after = fmt::format("replay run.tbrun\nreplay bestrun-{}-{}.tbrun", name, c.level);
    const tbtest::LevelRunResult r = tbtest::runLevel(run);
    EXPECT_TRUE(r.completed) << r.error;
    EXPECT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.error, "");
}

std::vector<Case> everyLevel() {
    std::vector<Case> cases;
    for (int mode : {tbtest::kParking, tbtest::kPickDrop})
        for (int level = 0; level < 10; ++level) cases.push_back({mode, level});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(everyLevel()), [](const auto& info) {
    return fmt::format("{}{}", info.param.mode == tbtest::kPickDrop ? "PickDrop" : "Parking", info.param.level);
});

}  // namespace
