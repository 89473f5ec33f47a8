// Labels as the window draws them through the text atlas: a label drawn scaled up shows only its
// own letters, with no thin line of a neighbour in the atlas beside them, even after the atlas has
// filled up with other texts and started over; and a character the font lacks shows as a visible
// replacement with a log line.
#include "DesktopTestSupport.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tbtest;

namespace {

struct Atlas : ::testing::Test {
    HostHarness h;
    tb::SceneObject* canvas = nullptr;

    void build() {
        canvas = h.engine.createObject("Canvas");
        canvas->AddComponent<tb::Canvas>();
        stretch(canvas->AddComponent<tb::RectTransform>());
        tb::SceneObject* back = h.engine.createObject("Back", canvas);
        stretch(back->AddComponent<tb::RectTransform>());
        back->AddComponent<tb::Image>()->color = tb::Color(0, 0, 0, 1);
    }
    static void stretch(tb::RectTransform* r) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->sizeDelta = {0, 0};
    }
    tb::Text* label(const std::string& name, const std::string& text, tb::Vec2 pos, tb::Vec2 size, int fontSize,
                    tb::SceneObject* parent = nullptr) {
        tb::SceneObject* o = h.engine.createObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<tb::RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        auto* t = o->AddComponent<tb::Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->bold = true;
        t->wrap = false;
        t->color = tb::Color(1, 1, 1, 1);
        t->alignment = tb::TextAnchor::MiddleCenter;
        return t;
    }
};

bool lit(const tb::Image8& img, int x, int y) {
    const Rgb c = Rgb::from(img.at(x, y));
    return std::max({c.r, c.g, c.b}) > 24;
}

// Runs of columns (or rows) of a picture region with any lit pixel in them: [first, last].
std::vector<std::pair<int, int>> litRuns(const tb::Image8& img, const tb::ScreenRect& r, bool columns) {
    std::vector<std::pair<int, int>> runs;
    const int from = int(columns ? r.x : r.y), to = int(columns ? r.x + r.width : r.y + r.height);
    int start = -1;
    for (int i = from; i <= to; ++i) {
        bool any = false;
        for (int j = int(columns ? r.y : r.x); j < int(columns ? r.y + r.height : r.x + r.width) && !any; ++j)
            any = columns ? lit(img, i, j) : lit(img, j, i);
        if (any && start < 0) start = i;
        if (!any && start >= 0) {
            runs.push_back({start, i - 1});
            start = -1;
        }
    }
    return runs;
}

TEST_F(Atlas, AScaledLabelShowsNoStrayColumnFromItsNeighboursEvenAfterTheAtlasStartsOver) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    build();
    // "TIME" drawn 1.7 times the size it was rendered at, as a panel's pop-in scales it.
    tb::Text* time = label("Time", "TIME", {0, 0}, {400, 120}, 48);
    time->object()->transform().setLocalScale({1.7f, 1.7f, 1.0f});
    const tb::ScreenRect rect = time->object()->GetComponent<tb::RectTransform>()->screenRect();
    const tb::ScreenRect region{rect.x - 140, rect.y - 60, rect.width + 280, rect.height + 120};
    const tb::Image8 before = h.frames(2);

    // Dense texts fill the atlas over and over; then only the label is left on screen.
    tb::SceneObject* junk = h.engine.createObject("Junk", canvas);
    stretch(junk->AddComponent<tb::RectTransform>());
    for (int k = 0; k < 80; ++k)
        label("J" + std::to_string(k), std::string(18, "MW#@"[k % 4]) + std::to_string(k), {0, float(k * 12 - 480)},
              {1900, 100}, 90, junk);
    h.frames(2);
    junk->SetActive(false);
    const tb::Image8& after = h.frames(2);

    // The same picture as on a fresh atlas.
    int worst = 0;
    for (int y = int(region.y); y < int(region.y + region.height); ++y)
        for (int x = int(region.x); x < int(region.x + region.width); ++x)
            worst = std::max(worst, colourDistance(Rgb::from(before.at(x, y)), Rgb::from(after.at(x, y))));
    EXPECT_LE(worst, 8) << "the label looks different once the atlas has started over";

    // Zoomed in column by column and row by row: four letters, no thin line beside them.
    const auto columns = litRuns(after, region, true);
    ASSERT_EQ(columns.size(), 4u) << "T, I, M and E, each apart from the next";
    for (const auto& [first, last] : columns) EXPECT_GE(last - first + 1, 6) << "a stray column at x = " << first;
    const auto rows = litRuns(after, region, false);
    ASSERT_EQ(rows.size(), 1u) << "one band of letters, nothing above or below it";
    EXPECT_GE(rows[0].second - rows[0].first + 1, 40);
}

TEST_F(Atlas, ACharacterTheFontLacksShowsAsAReplacementAndIsLogged) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    build();
    tb::Log::clear();
    tb::Text* missing = label("Missing", "\xE4\xB8\xAD", {0, 0}, {300, 140}, 90);  // U+4E2D, not in DejaVu
    const tb::Image8& img = h.frames(2);
    EXPECT_TRUE(tb::Log::contains("no glyph for U+4E2D")) << "the log names the character";
    const tb::ScreenRect r = missing->object()->GetComponent<tb::RectTransform>()->screenRect();
    int ink = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x) ink += lit(img, x, y) ? 1 : 0;
    EXPECT_GT(ink, 200) << "something shows where the character is";
    // Logged once, however often it is drawn.
    h.frames(3);
    int lines = 0;
    for (const std::string& l : tb::Log::lines()) lines += l.find("U+4E2D") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

}  // namespace
