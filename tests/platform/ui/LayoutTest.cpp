/*
 * Loads small JSON scenes through the shared UI fixture and compares the window rectangles, draw
 * order and hit areas that come out with values worked out by hand. Rects are authored in canvas
 * units with y up and checked in window pixels with y down, so the expected numbers carry both the
 * scale and the flip. The parameterised part varies window size and anchors; the later tests cover
 * nesting, scale, rotation, canvas sorting and point containment.
 */
#include "support/UiFixture.hpp"

#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiTree.hpp"

using tbtest::UiScene;

namespace {

struct LayoutCase {
    const char* what;
    int screenW, screenH;
    // Spliced in right after the "type" field, so this is a bare comma-separated field list
    // without outer braces.
    const char* rect;  // RectTransform fields
    // In window pixels. For the bottom-left case, 30 and 60 units become 20 and 40 pixels and the
    // height becomes 100, so the top edge is at 720 - 40 - 100 = 580.
    tb::ScreenRect expected;
};

class Layout : public UiScene, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, RectLandsWhereItsAnchorsPivotAndSizeSay) {
    const LayoutCase& c = GetParam();
    // The window size differs per case, so it is set before the scene loads and before any rect is
    // read.
    tb::InputFeed::setScreen(c.screenW, c.screenH, 96);
    load("[" +
         tbtest::canvas(std::string(R"([{"name": "E", "components": [{"type": "RectTransform", )") + c.rect + "}]}]") +
         "]");
    const tb::ScreenRect r = obj("Canvas/E")->GetComponent<tb::RectTransform>()->screenRect();
    // The 2/3 scale has no exact float value, so edges are compared with a tolerance far below one
    // pixel.
    EXPECT_NEAR(r.x, c.expected.x, 0.01) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 0.01) << c.what;
    EXPECT_NEAR(r.width, c.expected.width, 0.01) << c.what;
    EXPECT_NEAR(r.height, c.expected.height, 0.01) << c.what;
}

// At 1280x720 one reference pixel is 2/3 of a window pixel; y grows down on screen, up in the canvas.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"centred by default", 1280, 720, R"("sizeDelta": [300, 150])", {540, 310, 200, 100}},
        LayoutCase{
            "pinned bottom-left with its pivot there",
            1280,
            720,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [30, 60], "sizeDelta": [300, 150])",
            {20, 580, 200, 100}},
        LayoutCase{
            "pinned top-right, pivot top-right, offset inwards",
            1280,
            720,
            R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-30, -60], "sizeDelta": [300, 150])",
            {1060, 40, 200, 100}},
        LayoutCase{"stretched over the whole canvas with a margin",
                   1280,
                   720,
                   R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-60, -60])",
                   {20, 20, 1240, 680}},
        LayoutCase{"stretched along the bottom, fixed height",
                   1280,
                   720,
                   R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 150])",
                   {0, 620, 1280, 100}},
        // A wider window keeps the height match: the canvas becomes wider than 1920.
        LayoutCase{"right edge of a 21:9 window",
                   2520,
                   1080,
                   R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [200, 100])",
                   {2320, 490, 200, 100}},
        LayoutCase{
            "same authored rect, smaller window",
            640,
            360,
            R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [30, 60], "sizeDelta": [300, 150])",
            {10, 290, 100, 50}}));

TEST_F(UiScene, ChildrenFollowTheirParentRectAndItsScaleAndRotation) {
    load("[" + tbtest::canvas(R"([
      {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [600, 300]}],
       "children": [{"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [1, 1],
                     "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [60, 30]}]}]},
      {"name": "Big", "scale": [2, 2, 1], "components": [{"type": "RectTransform", "sizeDelta": [60, 30]}]},
      {"name": "Turned", "rotation": [0, 0, 90], "components": [{"type": "RectTransform", "sizeDelta": [60, 30]}]}
    ])") +
         "]");
    // The panel's top-right corner is at canvas (1260, 690), window (840, 260).
    const tb::ScreenRect corner = obj("Canvas/Panel/Corner")->GetComponent<tb::RectTransform>()->screenRect();
    // The corner is 60 x 30 units, or 40 x 20 pixels, and hangs from its top-right pivot: 840 - 40
    // = 800, while the top edge stays at 260.
    EXPECT_NEAR(corner.x, 800, 0.01);
    EXPECT_NEAR(corner.y, 260, 0.01);
    // Scale about the pivot: twice the size, same centre.
    const tb::ScreenRect big = obj("Canvas/Big")->GetComponent<tb::RectTransform>()->screenRect();
    // 60 units, doubled by the object's scale, times 2/3 gives 80 pixels.
    EXPECT_NEAR(big.width, 80, 0.01);
    EXPECT_NEAR(big.height, 40, 0.01);
    EXPECT_NEAR(big.center().x, 640, 0.01);
    // A quarter turn swaps width and height.
    const tb::ScreenRect turned = obj("Canvas/Turned")->GetComponent<tb::RectTransform>()->screenRect();
    EXPECT_NEAR(turned.width, 20, 0.01);
    EXPECT_NEAR(turned.height, 40, 0.01);
}

// Canvases sort by -1, the unset default, then 5, although the one with order 5 comes first in the
// JSON. Within a canvas the walk goes depth first, so A1 precedes its parent's sibling B.
TEST_F(UiScene, DrawOrderIsCanvasSortingOrderThenHierarchyParentsFirst) {
    load("[" + tbtest::canvas(R"([{"name": "A", "children": [{"name": "A1"}]}, {"name": "B"}])", 5) + "," +
         R"({"name": "Low", "components": [{"type": "Canvas", "sortingOrder": -1}], "children": [{"name": "L"}]},)" +
         R"({"name": "Off", "components": [{"type": "Canvas"}], "children": [{"name": "Hidden", "active": false}]})" +
         "]");
    std::vector<tb::UiNode> nodes;
    tb::collectUiNodes(engine, tb::UiFrame::current(), nodes);
    std::vector<std::string> names;
    for (const auto& n : nodes) names.push_back(n.object->name);
    // The canvas objects are nodes themselves, and the inactive Hidden is left out while its
    // canvas Off stays.
    EXPECT_EQ(names, (std::vector<std::string>{"Low", "L", "Off", "Canvas", "A", "A1", "B"}));
}

TEST_F(UiScene, PointsAreInsideOnlyWithinTheTurnedRect) {
    load("[" + tbtest::canvas(R"([{"name": "Bar", "rotation": [0, 0, 45],
        "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}]}])") +
         "]");
    tb::UiPlacement p;
    ASSERT_TRUE(tb::placementOf(*obj("Canvas/Bar"), tb::UiFrame::current(), p));
    const tb::Vec2 centre{960, 540};
    // The bar reaches 200 units along its axis and 20 across it. This point lies about 141 along
    // and 0 across, so it is inside.
    EXPECT_TRUE(p.containsCanvasPoint(centre + tb::Vec2(100, 100)));    // along the turned bar
    EXPECT_FALSE(p.containsCanvasPoint(centre + tb::Vec2(100, -100)));  // across it
    // The offset splits into about 134 along and 134 across, well past the 20 allowed, though 190
    // is within the unturned half width of 200.
    EXPECT_FALSE(p.containsCanvasPoint(centre + tb::Vec2(190, 0)));     // inside the unturned box only
}

}  // namespace
