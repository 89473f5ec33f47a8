// The committed driving scene and town are what the generator writes, so a change made by hand
// in the JSON (which the next run of the generator would undo) is caught here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef TB_SOURCE_DIR_FOR_TESTS
#define TB_SOURCE_DIR_FOR_TESTS TB_TEST_DATA "/../.."
#endif

TEST(GeneratedContent, CommittedScenesMatchTheGenerator) {
    const std::filesystem::path root = TB_SOURCE_DIR_FOR_TESTS;
    const auto gen = root / "tools" / "scenegen" / "scenegen.py";
    ASSERT_TRUE(std::filesystem::exists(gen)) << gen;
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string cmd =
        "python3 \"" + gen.string() + "\" --check --content \"" + (root / "content").string() + "\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "run python3 tools/scenegen/scenegen.py and commit the result";
}
