/*
 * Builds image meshes and parses sprite sheets, then checks the results by geometry: covered area,
 * bounding corners, texture coordinates and vertex colours. The image tests go through build(),
 * which turns fill settings and a placement into a mesh, and measure it with area(), lowest() and
 * highest(). The modifier test passes such a mesh through a registered component on an engine
 * object. The sheet tests expect malformed JSON to throw with a telling message, and the sheet on
 * disk to load with its sprites apart.
 */
#include "platform/core/Engine.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/MeshModifier.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/SpriteSheet.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 200 x 100 rect with its pivot in the middle: local x -100..100, y -50..50.
tb::UiPlacement place(float w = 200, float h = 100) {
    tb::UiPlacement p;
    p.size = {w, h};
    p.pivot = {0.5f, 0.5f};
    return p;
}

// Adds up half the absolute cross product of two edges of each triangle, so winding does not
// matter. Overlapping triangles count twice, which is why a matching total also speaks against
// pieces drawn over each other.
float area(const tb::UiMesh& m) {
    float a = 0;
    // Written as i + 2 < size because size is unsigned: size - 2 would wrap round on an empty
    // mesh.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const tb::Vec2 p0 = m.vertices[m.indices[i]].position, p1 = m.vertices[m.indices[i + 1]].position,
                       p2 = m.vertices[m.indices[i + 2]].position;
        a += std::fabs((p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y)) * 0.5f;
    }
    return a;
}

// Per-axis minimum, so the result need not be a vertex of the mesh. An empty mesh gives back the
// start value 1e9, which fails a comparison with a real corner.
tb::Vec2 lowest(const tb::UiMesh& m) {
    tb::Vec2 lo(1e9f);
    for (const auto& v : m.vertices) lo = glm::min(lo, v.position);
    return lo;
}
tb::Vec2 highest(const tb::UiMesh& m) {
    tb::Vec2 hi(-1e9f);
    for (const auto& v : m.vertices) hi = glm::max(hi, v.position);
    return hi;
}

// Each call starts from a new Image and an empty mesh, so cases cannot affect each other. A null
// sprite stands for a plain rect, and the default placement is the 200 x 100 one the expected
// numbers below are based on.
tb::UiMesh build(tb::FillMethod method, float amount, int origin = 0, bool clockwise = true,
                 const tb::SpriteInfo* sprite = nullptr, tb::UiPlacement p = place()) {
    tb::Image img;
    img.fillMethod = method;
    img.fillAmount = amount;
    img.fillOrigin = origin;
    img.fillClockwise = clockwise;
    tb::UiMesh m;
    tb::buildImageMesh(img, p, sprite, tb::Color::white(), m);
    return m;
}

TEST(ImageMesh, LinearFillsCoverTheirShareFromTheirOrigin) {
    struct Case {
        tb::FillMethod method;
        int origin;
        float amount;
        tb::Vec2 lo, hi;
    };
    // The bounds follow from the share of the side. Horizontal 0.25 covers 50 of 200 units: -100
    // to -50 from origin 0, 50 to 100 from origin 1. Vertical 0.3 covers 30 of 100: -50 to -20
    // from the bottom, 20 to 50 from the top.
    const Case cases[] = {
        {tb::FillMethod::Horizontal, 0, 0.25f, {-100, -50}, {-50, 50}},
        {tb::FillMethod::Horizontal, 1, 0.25f, {50, -50}, {100, 50}},
        {tb::FillMethod::Vertical, 0, 0.3f, {-100, -50}, {100, -20}},
        {tb::FillMethod::Vertical, 1, 0.3f, {-100, 20}, {100, 50}},
        {tb::FillMethod::Horizontal, 0, 1.5f, {-100, -50}, {100, 50}},  // clamped
    };
    for (const Case& c : cases) {
        const tb::UiMesh m = build(c.method, c.amount, c.origin);
        // A linear fill stays a single quad, cut shorter. The assert also stops the test before an
        // empty mesh reaches the bounds checks.
        ASSERT_EQ(m.vertices.size(), 4u);
        EXPECT_NEAR(lowest(m).x, c.lo.x, 1e-3);
        EXPECT_NEAR(lowest(m).y, c.lo.y, 1e-3);
        EXPECT_NEAR(highest(m).x, c.hi.x, 1e-3);
        EXPECT_NEAR(highest(m).y, c.hi.y, 1e-3);
    }
    EXPECT_TRUE(build(tb::FillMethod::Horizontal, 0).vertices.empty()) << "an empty gauge draws nothing";
}

TEST(ImageMesh, AFilledSpriteShowsTheSameShareOfTheSprite) {
    tb::SpriteInfo s;
    s.width = s.height = 64;
    s.uvMin = {0.25f, 0.5f};
    s.uvMax = {0.5f, 0.75f};
    const tb::UiMesh m = build(tb::FillMethod::Horizontal, 0.5f, 0, true, &s);
    float maxU = 0;
    for (const auto& v : m.vertices) maxU = std::max(maxU, v.uv.x);
    // Half of the sprite's own u range, not of the sheet: 0.25 + 0.5 * (0.5 - 0.25) = 0.375.
    EXPECT_NEAR(maxU, 0.375f, 1e-5);
    // The bottom of the rect shows the bottom row of the sprite (v grows down the sheet).
    for (const auto& v : m.vertices) EXPECT_NEAR(v.uv.y, v.position.y < 0 ? 0.75f : 0.5f, 1e-5);
}

TEST(ImageMesh, RadialFillSweepsAroundTheCentreFromItsOrigin) {
    // The sweep is even in the rect stretched to a square, not in true degrees. An eighth
    // therefore ends at a corner even though the rect is twice as wide as it is high: the triangle
    // is 0.5 * 100 * 50 = 2500, exactly 20000 / 8.
    const float full = 200 * 100;
    // Each eighth of the sweep ends at a corner or the middle of a side, so its area is exact.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.875f})
        EXPECT_NEAR(area(build(tb::FillMethod::Radial360, amount)), full * amount, 0.5f) << amount;
    // Half an eighth stops part way along the bottom edge: tan(22.5) of the half width.
    EXPECT_NEAR(area(build(tb::FillMethod::Radial360, 0.0625f)), 0.5f * 100 * std::tan(0.3926991f) * 50, 0.5f);
    // Compared without tolerance: a full sweep must give the whole rect with no rounding left over
    // from angles.
    EXPECT_EQ(area(build(tb::FillMethod::Radial360, 1.0f)), full);
    EXPECT_TRUE(build(tb::FillMethod::Radial360, 0.0f).vertices.empty());

    // From the bottom, clockwise (as seen on screen) goes left first; counter-clockwise right.
    EXPECT_LE(highest(build(tb::FillMethod::Radial360, 0.25f, 0, true)).x, 1e-3);
    EXPECT_GE(lowest(build(tb::FillMethod::Radial360, 0.25f, 0, false)).x, -1e-3);
    // From the top, a quarter clockwise fills the top-right quarter.
    const tb::UiMesh top = build(tb::FillMethod::Radial360, 0.25f, 2, true);
    // Both lower bounds at zero or above pin the mesh to the quarter right of and above the
    // centre.
    EXPECT_GE(lowest(top).x, -1e-3);
    EXPECT_GE(lowest(top).y, -1e-3);
}

TEST(ImageMesh, BorderedSpritesKeepTheirCornersWhenStretched) {
    tb::SpriteInfo s;
    s.width = s.height = 64;
    s.border = tb::Vec4(24.0f);
    // Borders of 24 on all four sides cut the sprite into a 3 x 3 grid, and each piece has four
    // vertices of its own.
    const tb::UiMesh wide = build(tb::FillMethod::None, 1, 0, true, &s, place(300, 100));
    EXPECT_EQ(wide.vertices.size(), 9u * 4u);
    // The bottom-left corner piece is 24 x 24 whatever the rect's size.
    EXPECT_NEAR(wide.vertices[2].position.x - wide.vertices[0].position.x, 24, 1e-3);
    // Relies on the vertex order: the first piece is the bottom-left corner, and its vertices 0
    // and 2 are diagonally opposite.
    EXPECT_NEAR(wide.vertices[2].position.y - wide.vertices[0].position.y, 24, 1e-3);
    EXPECT_NEAR(area(wide), 300 * 100, 0.5f);
    // Too small for its borders: they shrink together and still meet.
    const tb::UiMesh small = build(tb::FillMethod::None, 1, 0, true, &s, place(30, 30));
    // Two borders need 48 units but the side has 30, so they scale by 30 / 48 = 0.625 and 24
    // becomes 15. The two corners then fill the side and leave the middle no width.
    EXPECT_NEAR(small.vertices[2].position.x - small.vertices[0].position.x, 15, 1e-3);
    EXPECT_NEAR(area(small), 900, 0.5f);
}

class Darken : public tb::MeshModifier {
    TB_COMPONENT(Darken)
public:
    void ModifyMesh(tb::UiMesh& mesh) override {
        // Replaces the colour instead of multiplying it, so the expected result does not depend on
        // what the mesh held before.
        for (auto& v : mesh.vertices) v.color = tb::Color(0.5f, 0.5f, 0.5f, 1);
    }
};

}  // namespace

TB_REGISTER_TYPE(Darken) { t.base("MeshModifier"); }

namespace {

TEST(MeshModifiers, OnlyActiveOnesRecolourTheMesh) {
    tb::registerType<Darken>(tb::TypeRegistry::get());
    tb::Engine engine;
    auto* o = engine.createObject("Label");
    auto* d = o->AddComponent<Darken>();
    tb::UiMesh m = build(tb::FillMethod::None, 1);
    // The disabled pass has to come first: both passes work on the same mesh, and once Darken has
    // run the white is gone.
    d->setEnabled(false);
    tb::applyMeshModifiers(*o, m);
    EXPECT_EQ(m.vertices[0].color, tb::Color::white());
    d->setEnabled(true);
    tb::applyMeshModifiers(*o, m);
    EXPECT_EQ(m.vertices[0].color, tb::Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(SpriteSheet, BrokenSheetsNameTheFilePlaceAndReason) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is a part of the message, not all of it. The cases separate the checks:
    // 1e30 fails the general number range, 5000 passes that but exceeds the side limit, and a
    // border of 5 is allowed by itself but 5 + 5 is wider than 8. The value 1e400 does not even
    // fit a double, so it is reported as a JSON error at column 65, where the number starts.
    const Case cases[] = {
        {R"({"sprites": {"a": {"size": [8, 8]}}})", "sheet.json: /sprites/a/shapes: expected a list of shapes"},
        {R"({"sprites": {"a": {"size": [8], "shapes": [{"circle": [1, 1, 1]}]}}})",
         "/sprites/a/size: expected 2 numbers"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"blob": 1}]}}})", "/sprites/a/shapes/0/blob: unknown field"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"circle": [1, 1, 1], "box": [0, 0, 1, 1]}]}}})",
         "/sprites/a/shapes/0: a shape needs exactly one of"},
        {R"({"sprites": {"a": {"size": [8, 8], "border": 5, "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "/sprites/a/border: the borders are wider than the sprite"},
        {R"({"sprites": [)", "sheet.json: /: not valid JSON"},
        // Numbers out of range are refused as written, before they become pixels.
        {R"({"sprites": {"a": {"size": [1e30, 8], "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "sheet.json: /sprites/a/size: numbers must be within -10000 to 10000, got 1e+30"},
        {R"({"sprites": {"a": {"size": [8, -1e30], "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "sheet.json: /sprites/a/size: numbers must be within -10000 to 10000, got -1e+30"},
        {R"({"sprites": {"a": {"size": [8, 5000], "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "sheet.json: /sprites/a/size: each side must be 1 to 1020 pixels"},
        {R"({"sprites": {"a": {"size": [8.5, 8], "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "sheet.json: /sprites/a/size: each side must be 1 to 1020 pixels"},
        {R"({"sprites": {"a": {"size": [8, 8], "border": 1e39, "shapes": [{"box": [0, 0, 8, 8]}]}}})",
         "sheet.json: /sprites/a/border: each border is 0 to 1024 pixels"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"star": [4, 4, 4, 2, 1e30]}]}}})",
         "sheet.json: /sprites/a/shapes/0/star: numbers must be within -10000 to 10000"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"star": [4, 4, 4, 2, 5000]}]}}})",
         "sheet.json: /sprites/a/shapes/0/star: a star has 2 to 100 points"},
        {R"({"sprites": {"a": {"size": [8, 8], "shapes": [{"circle": [4, 4, 1e400]}]}}})",
         "sheet.json: /: not valid JSON at line 1, column 65: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        try {
            tb::SpriteSheet::parse(c.json, "sheet.json");
            // Reached when parse() returns instead of throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SpriteSheet, AValueNestedFarTooDeepIsRefusedBeforeTheSheetCopiesIt) {
    // The text before the brackets is 44 characters long and leaves three objects open. The 254th
    // bracket is thus level 257, the first beyond the limit, at column 44 + 254 = 298. Changing
    // that leading text moves the expected column.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string text =
        R"({"sprites": {"a": {"size": [8, 8], "shade": )" + deep + R"(, "shapes": [{"box": [0, 0, 8, 8]}]}}})";
    try {
        tb::SpriteSheet::parse(text, "sheet.json");
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "sheet.json: /: not valid JSON at line 1, column 298: nested deeper than 256 levels"),
                  std::string::npos)
            << e.what();
    }
}

TEST(SpriteSheet, TheShippedSheetPacksEverySpriteApart) {
    const tb::SpriteSheet sheet = tb::SpriteSheet::loadFile(std::string(TB_SOURCE_CONTENT) + "/sprites/sheet.json");
    ASSERT_GT(sheet.sprites.size(), 20u);
    for (const char* name :
         {"button", "panel", "icon_fuel", "icon_pause", "icon_settings", "icon_arrow_left", "icon_arrow_right",
          "icon_arrow_up", "icon_star", "icon_door", "icon_camera", "steering_wheel", "pedal_gas", "pedal_brake"})
        EXPECT_NE(sheet.find(name), nullptr) << name;
    // Compares each pair once by starting j after i; overlap is symmetric.
    for (size_t i = 0; i < sheet.sprites.size(); ++i) {
        const tb::SpriteInfo& a = sheet.sprites[i];
        EXPECT_LE(a.x + a.width, sheet.width);
        EXPECT_LE(a.y + a.height, sheet.height);
        // Fails for a sprite that starts inside the first 2 x 2 pixels.
        EXPECT_FALSE(a.x < 2 && a.y < 2) << "the top-left corner is kept white for plain rects";
        for (size_t j = i + 1; j < sheet.sprites.size(); ++j) {
            const tb::SpriteInfo& b = sheet.sprites[j];
            // Strict comparisons demand a gap, not just no overlap: a sprite at x 10 with width 8
            // ends at 18, so a neighbour beside it may start at 19 but not at 18.
            const bool apart =
                a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << a.name << " touches " << b.name;
        }
    }
}

}  // namespace
