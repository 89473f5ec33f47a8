// The sprite sheet as the UI texture holds it: every sprite painted into its own place (the
// sheet is painted by several threads at once), and the smaller levels the texture samples
// when a sprite is drawn smaller than its pixels.
#include "desktop/ui/SpritePainter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(SpritePainter, TheSheetHoldsEachSpriteExactlyAsPaintedAlone) {
    const tb::SpriteSheet& sheet = tb::SpriteSheet::current();
    ASSERT_GT(sheet.sprites.size(), 10u);
    const tb::SheetImage img = tb::paintSpriteSheet(sheet);
    ASSERT_EQ(img.rgba.size(), size_t(img.width) * size_t(img.height) * 4);
    for (const tb::SpriteInfo& s : sheet.sprites) {
        if (s.x == 0 && s.y == 0) continue;  // shares its corner with the white pixels
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> alone = tb::paintSprite(s);
        int differing = 0;
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* row = img.rgba.data() + (size_t(s.y + y) * size_t(img.width) + size_t(s.x)) * 4;
            const uint8_t* want = alone.data() + size_t(y) * size_t(s.width) * 4;
            for (int x = 0; x < s.width; ++x)
                if (row[x * 4 + 3] != want[x * 4 + 3]) ++differing;
        }
        EXPECT_EQ(differing, 0) << "pixels of another sprite or missing paint";
    }
    // The white corner plain rectangles are drawn from.
    for (int i : {0, 1, img.width, img.width + 1}) {
        EXPECT_EQ(img.rgba[size_t(i) * 4 + 3], 255);
        EXPECT_EQ(img.rgba[size_t(i) * 4], 255);
    }
}

TEST(SpritePainter, ASmallerLevelIsTheRoundedMeanOfEachTwoByTwo) {
    auto image = [](int w, int h, std::vector<uint8_t> alphas) {
        tb::SheetImage img;
        img.width = w;
        img.height = h;
        for (uint8_t a : alphas) img.rgba.insert(img.rgba.end(), {255, 128, 0, a});
        return img;
    };
    struct Case {
        const char* what;
        tb::SheetImage in;
        int w, h;
        std::vector<uint8_t> alphas;
    };
    const Case cases[] = {
        {"even", image(4, 2, {0, 255, 10, 20, 255, 255, 30, 41}), 2, 1, {191, 25}},
        {"odd sizes keep their last row and column out", image(3, 3, {100, 100, 7, 100, 100, 7, 7, 7, 7}), 1, 1, {100}},
        {"one pixel stays one pixel", image(1, 1, {77}), 1, 1, {77}},
        {"a strip halves along its length only", image(4, 1, {0, 4, 8, 8}), 2, 1, {2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tb::SheetImage out = tb::halveImage(c.in);
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        ASSERT_EQ(out.rgba.size(), c.alphas.size() * 4);
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            EXPECT_EQ(out.rgba[i * 4 + 3], c.alphas[i]) << "pixel " << i;
            EXPECT_EQ(out.rgba[i * 4 + 0], 255);
            EXPECT_EQ(out.rgba[i * 4 + 1], 128);
        }
    }
}

}  // namespace
