// The catalogue template (content/locale/townbus.pot) and the pseudo-locale hold exactly the texts
// the content and the code have, so a text added without running the extractor is caught here;
// check-content then names every catalogue that lacks it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(CatalogueTemplate, HoldsEveryTextOfTheContentAndTheCode) {
    const std::filesystem::path root = TB_TEST_DATA "/../..";
    const auto tool = root / "tools" / "i18n" / "extract.py";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string cmd = "python3 \"" + tool.string() + "\" --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0)
        << "run tools/i18n/extract.py, translate what it adds to each content/locale/*.po and commit the result";
}
