// What the renderer draws for small worlds built in code: where things land on screen, which
// camera is used, what is hidden, and how light, fog and sky colour the picture.
#include "DesktopTestSupport.hpp"
#include "desktop/SceneCollector.hpp"
#include "desktop/Screenshot.hpp"
#include "desktop/Window.hpp"
#include "desktop/gfx/SceneRenderer.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"

#include <gtest/gtest.h>

using namespace tbtest;
using tb::Color;
using tb::MeshShape;
using tb::Vec3;

namespace {

struct Render : ::testing::Test {
    HostHarness h;

    tb::Camera* camera(Vec3 pos, Vec3 euler, float fov = 60.0f, float depth = 0.0f, const char* name = "Camera") {
        auto* o = h.engine.createObject(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        auto* c = o->AddComponent<tb::Camera>();
        c->fieldOfView = fov;
        c->depth = depth;
        return c;
    }
    tb::MeshRenderer* shape(MeshShape s, Vec3 pos, Color colour, Vec3 scale = Vec3(1), const char* name = "Shape") {
        auto* o = h.engine.createObject(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalScale(scale);
        auto* m = o->AddComponent<tb::MeshRenderer>();
        m->shape = s;
        m->color = colour;
        return m;
    }
    // Flat, even light: ambient white, no sun, no fog, no blobs, so colours come out as authored
    // times the hemisphere term.
    tb::RenderSettings* flatWorld() {
        auto* s = h.engine.createObject("World")->AddComponent<tb::RenderSettings>();
        s->ambientColor = Color::white();
        s->fog = false;
        s->shadowBlobs = false;
        s->skyTopColor = {0.2f, 0.2f, 0.2f, 1};
        s->skyHorizonColor = {0.2f, 0.2f, 0.2f, 1};
        s->fogColor = {0.2f, 0.2f, 0.2f, 1};
        return s;
    }
    const tb::Image8& draw() { return h.frames(2); }
};

const Rgb kBackdrop{51, 51, 51};

TEST_F(Render, ThingsLandWhereALeftHandedCameraPutsThem) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    // Looking along +Z with a 90 degree vertical view over 1280 x 720: a point (x, y, z) shows at
    // (640 + 360 x / z, 360 - 360 y / z).
    camera({0, 0, 0}, {0, 0, 0}, 90.0f);
    struct Case {
        Vec3 at;
        Color colour;
        char channel;
        int px, py;
    };
    const Case cases[] = {
        {{4, 0, 10}, {1, 0, 0, 1}, 'r', 784, 360},   // right is +X
        {{-4, 2, 10}, {0, 1, 0, 1}, 'g', 496, 288},  // left and up
        {{0, 3, 10}, {0, 0, 1, 1}, 'b', 640, 252},   // up is +Y
        {{2, -3, 20}, {1, 0, 0, 1}, 'r', 676, 414},  // down, further away
    };
    for (const Case& c : cases) shape(MeshShape::Box, c.at, c.colour);
    const tb::Image8& img = draw();
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box at " << c.at.x << "," << c.at.y << "," << c.at.z);
        Rgb seen = meanColour(img, c.px, c.py, 3, 3);
        EXPECT_EQ(dominant(seen), c.channel) << seen;
        EXPECT_GT(colourDistance(seen, kBackdrop), 80) << seen;
        // Its mirror image across the centre is empty: nothing is flipped.
        Rgb mirror = meanColour(img, 1280 - c.px, 720 - c.py, 3, 3);
        EXPECT_LE(colourDistance(mirror, kBackdrop), 6) << mirror;
    }
    EXPECT_LE(colourDistance(meanColour(img, 640, 360), kBackdrop), 6);
}

TEST_F(Render, TheEnabledCameraOfHighestDepthIsUsedWithItsFieldOfView) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    shape(MeshShape::Box, {0, 0, 10}, {1, 0, 0, 1});
    shape(MeshShape::Box, {0, 0, -10}, {0, 0, 1, 1});
    tb::Camera* front = camera({0, 0, 0}, {0, 0, 0}, 30.0f, 1.0f, "Front");
    tb::Camera* back = camera({0, 0, 0}, {0, 180, 0}, 30.0f, 3.0f, "Back");

    EXPECT_EQ(dominant(meanColour(draw(), 640, 360)), 'b');
    back->setEnabled(false);
    EXPECT_EQ(dominant(meanColour(draw(), 640, 360)), 'r');
    back->setEnabled(true);
    back->object()->SetActive(false);
    EXPECT_EQ(dominant(meanColour(draw(), 640, 360)), 'r');

    // Halving the view angle roughly doubles the box's width on screen.
    auto redWidth = [](const tb::Image8& img) {
        int n = 0;
        for (int x = 0; x < img.width; ++x)
            if (dominant(Rgb::from(img.at(x, 360))) == 'r' && colourDistance(Rgb::from(img.at(x, 360)), kBackdrop) > 60)
                ++n;
        return n;
    };
    int wide = redWidth(draw());
    front->fieldOfView = 15.0f;
    int narrow = redWidth(draw());
    ASSERT_GT(wide, 10);
    EXPECT_NEAR(double(narrow) / wide, std::tan(glm::radians(15.0)) / std::tan(glm::radians(7.5)), 0.15);
}

TEST_F(Render, HiddenRenderersDrawNothing) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    camera({0, 0, 0}, {0, 0, 0});
    tb::MeshRenderer* box = shape(MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    tb::SceneObject* parent = h.engine.createObject("Parent");
    box->transform().setParent(&parent->transform());
    struct Case {
        const char* name;
        std::function<void(bool)> hide;  // true hides, false shows again
    };
    const Case cases[] = {
        {"visible off", [&](bool on) { box->visible = !on; }},
        {"component disabled", [&](bool on) { box->setEnabled(!on); }},
        {"object inactive", [&](bool on) { box->object()->SetActive(!on); }},
        {"parent inactive", [&](bool on) { parent->SetActive(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide(true);
        EXPECT_LE(colourDistance(meanColour(draw(), 640, 360), kBackdrop), 6);
        c.hide(false);
        EXPECT_EQ(dominant(meanColour(draw(), 640, 360)), 'r');
    }
}

TEST_F(Render, TheSunLightsFacesTowardItAndTintsThem) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    tb::RenderSettings* world = flatWorld();
    world->ambientColor = {0.3f, 0.3f, 0.3f, 1};
    camera({0, 0, 0}, {0, 0, 0}, 40.0f);
    // A white box turned 45 degrees shows two faces: the right one faces +X.
    tb::MeshRenderer* box = shape(MeshShape::Box, {0, 0, 6}, Color::white(), Vec3(2));
    box->transform().setLocalEulerAngles({0, 45, 0});
    auto* sunObject = h.engine.createObject("Sun");
    sunObject->transform().setLocalEulerAngles({0, -90, 0});  // shining toward -X, from the right
    tb::Light* sun = sunObject->AddComponent<tb::Light>();
    sun->color = Color::white();
    sun->intensity = 0.7f;

    const tb::Image8& lit = draw();
    Rgb right = meanColour(lit, 700, 360), left = meanColour(lit, 580, 360);
    EXPECT_GT(right.g, left.g + 60) << "right " << right << " left " << left;
    EXPECT_LE(colourDistance(left, {int(0.3 * 0.81 * 255), int(0.3 * 0.79 * 255), int(0.3 * 0.76 * 255)}), 8)
        << "the shaded side gets ambient only: " << left;

    sun->color = {1, 0, 0, 1};
    Rgb red = meanColour(draw(), 700, 360);
    EXPECT_GT(red.r, red.g + 60) << red;

    sunObject->SetActive(false);
    Rgb unlit = meanColour(draw(), 700, 360);
    EXPECT_LE(colourDistance(unlit, left), 8) << "no sun: both sides alike " << unlit;
}

TEST_F(Render, OnlyTheOutsideOfAShapeIsSeen) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld()->ambientColor = {0.3f, 0.3f, 0.3f, 1};
    // Looking down at 45 degrees on a box lit from straight above: its top face is bright and
    // its front face dim. Culling the wrong side would show the inside of the bottom instead.
    camera({0, 4, -4}, {45, 0, 0}, 60.0f);
    shape(MeshShape::Box, {0, 0, 0}, Color::white(), Vec3(2));
    auto* sun = h.engine.createObject("Sun");
    sun->transform().setLocalEulerAngles({90, 0, 0});
    sun->AddComponent<tb::Light>()->intensity = 0.7f;
    const tb::Image8& img = draw();
    Rgb top = meanColour(img, 640, 271), front = meanColour(img, 640, 449);
    EXPECT_GT(top.g, 230) << top;
    EXPECT_LT(front.g, 120) << front;
    EXPECT_GT(front.g, 60) << front;
}

// Shapes wholly out of view are skipped; one that only reaches into the view from outside must
// still be drawn, whatever its shape and however it is scaled or turned.
TEST_F(Render, ShapesReachingIntoViewFromOutsideAreDrawn) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    camera({0, 0, 0}, {0, 0, 0}, 60.0f);
    struct Case {
        const char* what;
        MeshShape shape;
        Vec3 position, scale, euler;
        int x, y;  // a pixel it covers
    };
    const Case cases[] = {
        {"a long box from behind the camera", MeshShape::Box, {0, -1.5f, -20}, {1, 1, 50}, {0, 0, 0}, 640, 600},
        {"a big sphere beyond the left edge", MeshShape::Sphere, {-14, 0, 10}, {20, 20, 20}, {0, 0, 0}, 20, 360},
        {"a wide plane centred off to the right", MeshShape::Plane, {60, -1, 10}, {13, 1, 1}, {0, 0, 0}, 1000, 440},
        {"a tall cylinder above the top edge", MeshShape::Cylinder, {0, 30, 10}, {2, 28, 2}, {0, 0, 0}, 640, 20},
        {"a turned box whose middle is out of view", MeshShape::Box, {-20, 0, 8}, {60, 1, 1}, {0, -30, 0}, 640, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tb::MeshRenderer* m = shape(c.shape, c.position, {1, 0, 0, 1}, c.scale);
        m->transform().setLocalEulerAngles(c.euler);
        const Rgb seen = meanColour(draw(), c.x, c.y, 3, 3);
        EXPECT_GT(seen.r, 150) << seen;  // red, not the grey backdrop
        EXPECT_LT(seen.g, 60) << seen;
        m->object()->SetActive(false);
    }
}

TEST_F(Render, FogHidesDistantShapesInItsColour) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    tb::RenderSettings* world = flatWorld();
    world->fog = true;
    world->fogStart = 20.0f;
    world->fogEnd = 100.0f;
    world->fogColor = {0.9f, 0.6f, 0.2f, 1};
    const Rgb fog{230, 153, 51};
    camera({0, 0, 0}, {0, 0, 0}, 60.0f);
    shape(MeshShape::Box, {-2, 0, 8}, {0, 0, 1, 1});             // well inside the clear range
    shape(MeshShape::Box, {25, 0, 98}, {0, 0, 1, 1}, Vec3(12));  // near the end of the fog
    const tb::Image8& img = draw();
    Rgb nearBox = meanColour(img, 640 - int(2.0 / 8.0 / std::tan(glm::radians(30.0)) * 360), 360);
    Rgb farBox = meanColour(img, 640 + int(25.0 / (98.0 - 6.0) / std::tan(glm::radians(30.0)) * 360), 360);
    EXPECT_EQ(dominant(nearBox), 'b') << nearBox;
    EXPECT_GT(colourDistance(nearBox, fog), 150) << nearBox;
    EXPECT_LE(colourDistance(farBox, fog), 30) << farBox;

    world->fog = false;
    Rgb clear = meanColour(draw(), 640 + int(25.0 / 92.0 / std::tan(glm::radians(30.0)) * 360), 360);
    EXPECT_EQ(dominant(clear), 'b') << "without fog the far box keeps its colour: " << clear;
}

TEST_F(Render, TheSkyRunsFromTheHorizonColourUpToTheTopColour) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    tb::RenderSettings* world = flatWorld();
    world->skyTopColor = {0.1f, 0.3f, 0.9f, 1};
    world->skyHorizonColor = {0.7f, 0.8f, 0.9f, 1};
    world->fog = true;
    world->fogColor = {0.7f, 0.8f, 0.9f, 1};
    camera({0, 0, 0}, {-20, 0, 0}, 60.0f);  // looking 20 degrees up: the top row is 50 up
    const tb::Image8& img = draw();
    Rgb top = meanColour(img, 640, 2), horizon = meanColour(img, 640, 719 - 2);
    EXPECT_LE(colourDistance(top, {26, 77, 230}), 20) << top;
    EXPECT_LE(colourDistance(horizon, {179, 204, 230}), 25) << horizon;
    // The gradient changes smoothly: no band jumps more than a few levels between rows.
    int worst = 0;
    for (int y = 1; y < 720; ++y)
        worst = std::max(worst, colourDistance(Rgb::from(img.at(640, y)), Rgb::from(img.at(640, y - 1))));
    EXPECT_LE(worst, 4);
}

TEST_F(Render, WithoutACameraTheFrameIsBlack) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    shape(MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    const tb::Image8& img = draw();
    EXPECT_EQ(coverage(img, 0, 0, img.width, img.height, {0, 0, 0}, 0), 1.0);
}

TEST_F(Render, AResizedWindowIsFilledAndReportedToTheGame) {
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    flatWorld();
    camera({0, 0, 0}, {0, 0, 0});
    shape(MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    SDL_SetWindowSize(h.host->window().sdl(), 800, 600);
    const tb::Image8& img = h.frames(3);
    ASSERT_EQ(img.width, 800);
    ASSERT_EQ(img.height, 600);
    EXPECT_EQ(tb::Screen::width(), 800);
    EXPECT_EQ(tb::Screen::height(), 600);
    EXPECT_EQ(dominant(meanColour(img, 400, 300)), 'r');
    EXPECT_LE(colourDistance(meanColour(img, 795, 595), kBackdrop), 6) << "the corner is drawn too";
}

}  // namespace

// The town drawn batched (one instanced draw per mesh, coarser balls far away) looks the same,
// block by block, as drawn one shape at a time at full detail, with far fewer draws.
TEST(RenderBatching, TheBatchedTownLooksLikeTheTownDrawnShapeByShape) {
    HostHarness h;
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    h.loadContentScene("2");
    auto* eye = h.engine.createObject("Eye");
    eye->transform().setLocalPosition({0, 6, -30});
    eye->transform().setLocalEulerAngles({12, 20, 0});
    eye->AddComponent<tb::Camera>()->depth = 100;
    h.frames(2);

    tb::gfx::FrameScene scene;
    tb::collectFrameScene(h.engine, scene);
    ASSERT_TRUE(scene.hasCamera);
    ASSERT_GT(scene.items.size(), 500u);
    const int w = h.host->window().drawableWidth(), hgt = h.host->window().drawableHeight();
    tb::gfx::SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.init(error)) << error;
    renderer.setBatching(false);
    renderer.draw(scene, w, hgt);
    const tb::Image8 plain = tb::captureFramebuffer(w, hgt);
    const int plainDraws = renderer.lastStats().drawCalls;
    const long long plainTriangles = renderer.lastStats().triangles;
    renderer.setBatching(true);
    renderer.draw(scene, w, hgt);
    const tb::Image8 batched = tb::captureFramebuffer(w, hgt);

    EXPECT_GT(plainDraws, 300);
    EXPECT_LT(renderer.lastStats().drawCalls, 30);
    EXPECT_LT(renderer.lastStats().triangles, plainTriangles);
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 8; y < hgt; y += 16)
        for (int x = 8; x < w; x += 16) {
            const int d = colourDistance(meanColour(plain, x, y, 16, 16), meanColour(batched, x, y, 16, 16));
            if (d > worst) worst = d, worstX = x, worstY = y;
        }
    EXPECT_LE(worst, 12) << "the block at " << worstX << "," << worstY << " differs";
}

// The light worked out per vertex, with fog per pixel only on shapes that reach into it, looks
// like the light and fog worked out per pixel for every shape: every 8 x 8 block within 10
// levels of colour (the trees' balls differ most, by 7), and not one pixel in a thousand more
// than 24 levels off. Flat faces have one normal at every corner, so their light is the same.
TEST(RenderLight, TheTownLitPerVertexLooksLikeTheTownLitPerPixel) {
    HostHarness h;
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    h.loadContentScene("2");
    auto* eye = h.engine.createObject("Eye");
    eye->AddComponent<tb::Camera>()->depth = 100;
    struct View {
        tb::Vec3 at, euler;
    };
    // Along a street into the haze, and down on the trees and the buses from above.
    for (const View& v : {View{{0, 6, -30}, {12, 20, 0}}, View{{-20, 2, 10}, {2, 95, 0}}, View{{5, 40, 5}, {70, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << "eye at " << v.at.x << "," << v.at.y << "," << v.at.z);
        eye->transform().setLocalPosition(v.at);
        eye->transform().setLocalEulerAngles(v.euler);
        h.frames(2);
        tb::gfx::FrameScene scene;
        tb::collectFrameScene(h.engine, scene);
        ASSERT_TRUE(scene.hasCamera);
        const int w = h.host->window().drawableWidth(), hgt = h.host->window().drawableHeight();
        tb::gfx::SceneRenderer renderer;
        std::string error;
        ASSERT_TRUE(renderer.init(error)) << error;
        renderer.setExactLight(true);
        renderer.draw(scene, w, hgt);
        const tb::Image8 exact = tb::captureFramebuffer(w, hgt);
        renderer.setExactLight(false);
        renderer.draw(scene, w, hgt);
        const tb::Image8 cheap = tb::captureFramebuffer(w, hgt);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 4; y < hgt; y += 8)
            for (int x = 4; x < w; x += 8) {
                const int d = colourDistance(meanColour(exact, x, y, 8, 8), meanColour(cheap, x, y, 8, 8));
                if (d > worst) worst = d, worstX = x, worstY = y;
            }
        int far = 0;
        for (int y = 0; y < hgt; ++y)
            for (int x = 0; x < w; ++x)
                if (colourDistance(Rgb::from(exact.at(x, y)), Rgb::from(cheap.at(x, y))) > 24) ++far;
        EXPECT_LE(worst, 10) << "the block at " << worstX << "," << worstY << " differs";
        EXPECT_LE(far, w * hgt / 1000) << "pixels off by more than 24 levels";
    }
}

// The sun is drawn only while its glow can reach the view: from every side the sky looks as it
// does with the sun worked out over all of it, to a level of colour, and looking at the sun
// shows its disc.
TEST(RenderLight, TheSunShowsWhereverItsGlowReachesTheView) {
    HostHarness h;
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{});
    const int w = h.host->window().drawableWidth(), hgt = h.host->window().drawableHeight();
    tb::gfx::SceneRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.init(error)) << error;
    tb::gfx::FrameScene scene;
    scene.hasCamera = true;
    scene.lighting.lightDirection = {0.0f, -0.3f, 1.0f};  // a low sun, behind the start
    scene.lighting.lightIntensity = 1.5f;                  // the brightest glow the sky draws
    const glm::vec3 sun = -glm::normalize(scene.lighting.lightDirection);
    auto look = [&](glm::vec3 forward) {
        forward = glm::normalize(forward);
        const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
        scene.view.cameraToWorld =
            glm::mat4(glm::vec4(right, 0), glm::vec4(glm::cross(forward, right), 0), glm::vec4(forward, 0),
                      glm::vec4(0, 2, 0, 1));
    };
    auto picture = [&](bool exact) {
        renderer.setExactLight(exact);
        renderer.draw(scene, w, hgt);
        return tb::captureFramebuffer(w, hgt);
    };
    for (int yaw = 0; yaw < 360; yaw += 15) {
        SCOPED_TRACE(testing::Message() << "looking " << yaw << " degrees round");
        const float a = glm::radians(float(yaw));
        look({std::sin(a), 0.15f, std::cos(a)});
        const tb::Image8 exact = picture(true), cheap = picture(false);
        int worst = 0;
        for (int y = 0; y < hgt; y += 3)
            for (int x = 0; x < w; x += 3)
                worst = std::max(worst, colourDistance(Rgb::from(exact.at(x, y)), Rgb::from(cheap.at(x, y))));
        EXPECT_LE(worst, 1);
    }
    look(sun);
    const Rgb disc = Rgb::from(picture(false).at(w / 2, hgt / 2));
    scene.lighting.hasLight = false;
    const Rgb bare = Rgb::from(picture(false).at(w / 2, hgt / 2));
    EXPECT_GT(disc.r, bare.r + 100) << disc << " against " << bare;
}
