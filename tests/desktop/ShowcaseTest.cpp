// The Showcase scene as the player sees it at 1280 x 720: the town in daylight, every shape where
// its camera puts it, panels and texts where they are laid out, fills at their amounts, buttons
// in their three looks, and taps and drags that reach the widgets and the on-screen driving
// controls through SDL events.
#include "DesktopTestSupport.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/vehicle/OnScreenSteeringWheel.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>

using namespace tbtest;

namespace {

// Rounds instead of cutting off, so a channel of 0.239 (60.9 of 255) becomes 61, not 60. Nothing
// clamps: a channel above 1 gives more than 255.
Rgb rgbOf(const tb::Color& c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

// Where a world point lands in a 1280 x 720 picture through a left-handed camera.
glm::vec2 project(const tb::Camera& cam, glm::vec3 world) {
    // The view matrix is the inverse of the camera's own placement, built from position and
    // rotation alone, so any scale on the camera object is left out.
    const tb::Transform& t = cam.transform();
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
    // The aspect ratio is fixed at 1280 by 720, so the result only matches a picture of that size.
    // The first test asserts the width before it uses this.
    const glm::mat4 proj =
        glm::perspectiveLH_NO(glm::radians(cam.fieldOfView), 1280.0f / 720.0f, cam.nearClipPlane, cam.farClipPlane);
    const glm::vec4 clip = proj * view * glm::vec4(world, 1.0f);
    // The divide by w is only meaningful for points in front of the camera, where w is positive. A
    // point behind it would come out mirrored and could still look like a valid position.
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to pixels and flips y, because picture rows count downwards: (0, 0) lands on
    // (640, 360) and (-1, 1) on the top-left corner (0, 0).
    return {(ndc.x + 1.0f) * 0.5f * 1280.0f, (1.0f - ndc.y) * 0.5f * 720.0f};
}

// Colour direction without brightness, so a lit and a shaded face of one colour compare alike.
glm::vec3 chroma(Rgb c) {
    // Scaling to length 1 drops the brightness: (200, 100, 0) and (100, 50, 0) both become about
    // (0.89, 0.45, 0). Black has no direction and stays the zero vector, which avoids a division
    // by zero.
    glm::vec3 v(c.r, c.g, c.b);
    float len = glm::length(v);
    return len > 0 ? v / len : v;
}

// Edges are inclusive, hence the + 1 in the sizes: left 10 and right 13 is 4 wide with its middle
// at 11.5. The box starts inside out so that the first pixel found sets all four edges. With no
// pixels the sizes are negative nonsense, so check `pixels` before reading anything else.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    float midX() const { return (left + right) * 0.5f; }
    float midY() const { return (top + bottom) * 0.5f; }
};

// The bounding box of the pixels within `tolerance` of `colour` inside a screen rect.
Box inkBox(const tb::Image8& img, const tb::ScreenRect& r, Rgb colour, int tolerance) {
    Box b;
    // The rect's edges are cut to whole pixels and the far edges are left out. Nothing clips the
    // rect to the picture here, so it has to lie fully on screen.
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            if (colourDistance(Rgb::from(img.at(x, y)), colour) <= tolerance) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.pixels;
            }
    return b;
}

// gtest builds a new fixture for each test, so every test opens its own harness and scene, and
// widget changes made in one test are not carried over through `h`.
struct Showcase : ::testing::Test {
    HostHarness h;

    // A missing path is reported by name, but the test goes on and null is returned. The helpers
    // below use the result at once, so they are only for objects the scene must contain.
    tb::SceneObject* object(const char* path) {
        tb::SceneObject* o = h.engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The rect is in picture pixels, not in the canvas's reference units, so it can be used
    // directly for sampling and for mouse positions.
    tb::ScreenRect rect(const char* path) { return object(path)->GetComponent<tb::RectTransform>()->screenRect(); }
    template <class T>
    T* component(const char* path) {
        return object(path)->GetComponent<T>();
    }
    // Runs the given number of frames and hands back the picture by reference. Tests therefore
    // take their colour samples as values before they run more frames, instead of keeping two
    // pictures to compare.
    const tb::Image8& shot(int frames = 2) { return h.frames(frames); }
};

// This is a macro because a gtest skip only leaves the function it is written in; inside a helper
// function the test body would carry on. It has to be the first thing in a test, as the object
// lookups need the loaded scene. It expands to two statements, so it must not stand under an `if`
// without braces.
#define START_OR_SKIP()                       \
    TB_OPEN_OR_SKIP(h, tb::DesktopOptions{}); \
    h.loadContentScene("Showcase")

TEST_F(Showcase, TheTownIsDrawnInDaylightWithEveryShapeWhereTheCameraPutsIt) {
    START_OR_SKIP();
    const tb::Image8& img = shot(3);
    ASSERT_EQ(img.width, 1280);

    // Sky above the rooftops: a light, clear blue.
    Rgb sky = meanColour(img, 700, 12, 9, 9);
    EXPECT_EQ(dominant(sky), 'b') << sky;
    EXPECT_GT(sky.b, 200) << sky;

    auto* cam = tb::Camera::rendering(h.engine);
    ASSERT_NE(cam, nullptr);
    // Each shape shows in its own colour: of all the authored colours of the street, the one
    // seen where the shape is projected is closest to its own.
    struct Spot {
        // The path also serves as the identity of the spot: the final check compares the path of
        // the closest colour with the path of the spot that was sampled.
        const char* path;
        bool atCentre;
        glm::vec3 point;  // when not at the centre: a world point on a face the camera sees
    };
    const Spot spots[] = {
        {"Shapes/Box", true, {}},
        {"Shapes/Cylinder", true, {}},
        {"Shapes/Sphere", true, {}},
        {"Shapes/Capsule", true, {}},
        {"Bus/Body", false, {-5.0f, 1.3f, -0.26f}},  // the side below the windows
        {"Town/Road", false, {8.0f, 0.03f, -1.0f}},  // the near lane, clear of the markings
    };
    // Filled in the order of `spots`, so an index means the same object in both. Two objects whose
    // colours differ only in brightness would get the same entry here and could not be told apart,
    // so a new spot needs a colour with a direction of its own.
    std::vector<glm::vec3> authored;
    for (const Spot& s : spots) authored.push_back(chroma(rgbOf(component<tb::MeshRenderer>(s.path)->color)));
    for (size_t i = 0; i < std::size(spots); ++i) {
        SCOPED_TRACE(spots[i].path);
        const glm::vec3 point = spots[i].atCentre ? object(spots[i].path)->transform().position() : spots[i].point;
        const glm::vec2 at = project(*cam, point);
        // The margin of 3 pixels keeps the 3 x 3 sample below inside the picture.
        ASSERT_TRUE(at.x > 3 && at.x < 1277 && at.y > 3 && at.y < 717) << at.x << "," << at.y;
        const Rgb seen = meanColour(img, int(at.x), int(at.y), 3, 3);
        // Nearest match by colour direction: start with entry 0, move on only when another entry
        // is strictly nearer. Comparing against the other colours avoids a fixed tolerance, which
        // would have to allow for the lighting.
        size_t closest = 0;
        for (size_t j = 1; j < authored.size(); ++j)
            if (glm::distance(chroma(seen), authored[j]) < glm::distance(chroma(seen), authored[closest])) closest = j;
        EXPECT_EQ(spots[closest].path, std::string(spots[i].path)) << "seen " << seen << " at " << at.x << "," << at.y;
        // The match above cannot catch a black pixel. Its direction is the zero vector, which is
        // equally far from every authored colour, so the first entry would tend to win and the box
        // could pass unlit.
        EXPECT_GT(colourDistance(seen, {0, 0, 0}), 40) << "lit, not black: " << seen;
    }
}

TEST_F(Showcase, PanelsAndTextsSitWhereTheyAreLaidOut) {
    START_OR_SKIP();
    const tb::Image8& img = shot(3);
    // The title panel: 40 reference pixels in from the top-left corner, 620 x 170, at 2/3 scale.
    const tb::ScreenRect panel = rect("Canvas/TitlePanel");
    // 40 x 2/3 is 26.7, 620 x 2/3 is 413.3 and 170 x 2/3 is 113.3.
    EXPECT_NEAR(panel.x, 26.7, 0.5);
    EXPECT_NEAR(panel.y, 26.7, 0.5);
    EXPECT_NEAR(panel.width, 413.3, 0.5);
    EXPECT_NEAR(panel.height, 113.3, 0.5);
    EXPECT_GT(coverage(img, int(panel.x) + 20, int(panel.y + panel.height) - 14, 300, 8, {242, 242, 242}, 14), 0.9)
        << "the panel is a near-white card with the town faintly through it";
    // Rounded corners: the very corner shows the town, not the card.
    EXPECT_GT(colourDistance(Rgb::from(img.at(int(panel.x) + 1, int(panel.y) + 1)), {250, 250, 250}), 20);

    TTF_Init();
    // 64 x 2/3 is 42.7, and the font is opened at a whole size, so 43.
    TTF_Font* bold = TTF_OpenFont(TB_SOURCE_CONTENT "/fonts/DejaVuSans-Bold.ttf", 43);  // 64 at 2/3
    ASSERT_NE(bold, nullptr);
    // The width of the title's ink, from the font's own rendering of it.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(bold, "Town Bus", {255, 255, 255, 255});
    ASSERT_NE(rendered, nullptr);
    // The conversion gives a known layout, one 32-bit value per pixel with alpha in the top byte,
    // which the loop below relies on.
    SDL_Surface* title = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    ASSERT_NE(title, nullptr);
    int inkLeft = title->w, inkRight = -1;
    for (int y = 0; y < title->h; ++y)
        for (int x = 0; x < title->w; ++x) {
            // The pitch is the length of a row in bytes and may include padding, so the row offset
            // comes from pitch / 4 and not from the width.
            const Uint32 px = static_cast<const Uint32*>(title->pixels)[y * title->pitch / 4 + x];
            // Only pixels more than half covered count as ink, so the soft edges of the letters do
            // not widen the measurement.
            if ((px >> 24) > 128) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        }
    // The layout also tucks in the font's kerning pairs ("To"), which this rendering leaves out.
    int kerning = 0;
    // sizeof counts the closing zero, 9 in all, so i runs from 0 to 6: the seven neighbouring
    // pairs of eight characters. The font must still be open for this.
    const char titleText[] = "Town Bus";
    for (size_t i = 0; i + 2 < sizeof titleText; ++i)
        kerning += TTF_GetFontKerningSizeGlyphs32(bold, titleText[i], titleText[i + 1]);
    // Inclusive edges again, hence the + 1. A negative kerning sum makes the expected title
    // narrower.
    const int titleWidth = inkRight - inkLeft + 1 + kerning;
    SDL_FreeSurface(title);
    TTF_CloseFont(bold);

    struct Case {
        const char* path;
        Rgb ink;
        int align;          // 0 left, 1 centre
        int expectedWidth;  // 0: not checked
    };
    const Case cases[] = {
        {"Canvas/TitlePanel/Title", {29, 53, 87}, 0, titleWidth},
        {"Canvas/TitlePanel/Subtitle", {80, 96, 122}, 0, 0},
        {"Canvas/ButtonRow/PlayButton/Label", {255, 255, 255}, 1, 0},
        {"Canvas/CashPill/Amount", {255, 255, 255}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const tb::ScreenRect r = rect(c.path);
        const Box ink = inkBox(img, r, c.ink, 40);
        // Stops this test before the box is read, because the edges of an empty box mean nothing.
        ASSERT_GT(ink.pixels, 80) << "no text drawn";
        if (c.align == 0) {
            // The tolerance leaves room for the small gap a font puts before its first letter.
            EXPECT_NEAR(ink.left, r.x, 5.0) << "left-aligned";
        } else {
            EXPECT_NEAR(ink.midX(), r.center().x, 3.0) << "centred";
        }
        // Compares the middle of the ink, which shifts with the tall letters and descenders a text
        // happens to have, so the tolerance is wider than for centring sideways.
        EXPECT_NEAR(ink.midY(), r.center().y, 6.0) << "middle of its rect";
        EXPECT_GT(ink.height(), 10);
        // Ink as tall as the whole rect would suggest that a background of a similar colour was
        // matched instead of the text.
        EXPECT_LT(ink.height(), int(r.height));
        if (c.expectedWidth) {
            EXPECT_NEAR(ink.width(), c.expectedWidth, 6.0) << "DejaVu Sans Bold at its size";
        }
    }
}

TEST_F(Showcase, ImagesShowOnlyTheirFillAmount) {
    START_OR_SKIP();
    const Rgb green{61, 190, 91}, orange{242, 158, 56}, blue{61, 139, 219}, track{213, 220, 230};
    auto* fuel = component<tb::Image>("Canvas/GaugePanel/FuelTrack/FuelFill");
    auto* tank = component<tb::Image>("Canvas/GaugePanel/Tank/TankFill");
    const tb::ScreenRect fr = rect("Canvas/GaugePanel/FuelTrack/FuelFill");
    const tb::ScreenRect tr = rect("Canvas/GaugePanel/Tank/TankFill");
    // The amounts go down and then up again, so both a fill that fails to shrink and one that
    // fails to grow are caught.
    for (float amount : {0.65f, 0.2f, 0.9f}) {
        SCOPED_TRACE(amount);
        fuel->SetFillAmount(amount);
        tank->SetFillAmount(amount);
        const tb::Image8& img = shot();
        // Horizontal: filled from the left up to the amount.
        const int row = int(fr.center().y);
        int lastGreen = -1;
        // Keeps the last matching column, so lastGreen + 1 is where the fill ends. For a bar at x
        // 100, 200 wide and 0.65 full, the last green column is 229 and the end is 230.
        for (int x = int(fr.x); x < int(fr.x + fr.width); ++x)
            if (colourDistance(Rgb::from(img.at(x, row)), green) <= 12) lastGreen = x;
        EXPECT_NEAR(lastGreen + 1, fr.x + fr.width * amount, 1.5);
        // Six pixels past the end keeps the 3 x 3 sample off the edge of the fill. At 0.9 this has
        // to fit into the last tenth of the track.
        EXPECT_LE(colourDistance(meanColour(img, int(fr.x + fr.width * amount) + 6, row, 3, 3), track), 10);
        // Vertical: filled from the bottom up.
        const int column = int(tr.center().x);
        int topOrange = 1 << 30;
        for (int y = int(tr.y); y < int(tr.y + tr.height); ++y)
            if (colourDistance(Rgb::from(img.at(column, y)), orange) <= 12) topOrange = std::min(topOrange, y);
        // Rows count downwards, so the filled height is the bottom minus the topmost orange row: a
        // tank from 500 to 600 at 0.2 has its top at 580 and a height of 20.
        EXPECT_NEAR(tr.y + tr.height - topOrange, tr.height * amount, 1.5);
    }

    // Radial from the top, clockwise, three quarters: only the upper-left quarter is empty.
    const tb::Image8& img = shot();
    // The test never sets this amount; the three quarters come from the scene, so a change there
    // needs new expectations here.
    const tb::ScreenRect ring = rect("Canvas/GaugePanel/Timer/TimerFill");
    const glm::vec2 c = {ring.center().x, ring.center().y};
    const float radius = ring.width * 0.5f * 0.8f;  // on the ring, outside the white hole
    struct Spot {
        const char* where;
        float degrees;  // clockwise from 12 o'clock
        Rgb colour;
    };
    // Each angle is the middle of its quarter, as far as possible from the borders between filled
    // and empty.
    const Spot spots[] = {
        {"upper right", 45, blue}, {"lower right", 135, blue}, {"lower left", 225, blue}, {"upper left", 315, track}};
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.where);
        const float a = glm::radians(s.degrees);
        // With 0 degrees at the top and rows counting downwards, x takes plus sine and y minus
        // cosine: 45 degrees goes right and up, 225 degrees left and down.
        const Rgb seen = meanColour(img, int(c.x + std::sin(a) * radius), int(c.y - std::cos(a) * radius), 3, 3);
        EXPECT_LE(colourDistance(seen, s.colour), 14) << seen;
    }
}

TEST_F(Showcase, ButtonsHaveNormalPressedAndDisabledLooksAndTapsReachThem) {
    START_OR_SKIP();
    auto* play = component<tb::Button>("Canvas/ButtonRow/PlayButton");
    auto* locked = component<tb::Button>("Canvas/ButtonRow/LockedButton");
    auto* clickSound = component<tb::AudioSource>("Canvas");
    // The actions hold references to these locals, so the buttons must not be tapped after the
    // test body has ended.
    int taps = 0, lockedTaps = 0;
    play->addAction([&] { ++taps; });
    locked->addAction([&] { ++lockedTaps; });
    const tb::ScreenRect pr = rect("Canvas/ButtonRow/PlayButton");
    const tb::ScreenRect lr = rect("Canvas/ButtonRow/LockedButton");
    // A spot on the button face, clear of its label, and one just outside its edge that only a
    // full-size button covers.
    const int faceX = int(pr.x + pr.width * 0.1f), faceY = int(pr.center().y);
    const int edgeX = int(pr.x) + 3;

    const tb::Image8& normalImg = shot();
    const Rgb normal = meanColour(normalImg, faceX, faceY, 3, 3);
    const Rgb normalEdge = meanColour(normalImg, edgeX, faceY, 1, 3);
    EXPECT_LE(colourDistance(normal, {61, 190, 91}), 40) << "green as authored, lightly shaded: " << normal;

    h.push(mouseMotion(int(pr.center().x), int(pr.center().y), 0, 0, false));
    h.push(mouseButton(true, int(pr.center().x), int(pr.center().y)));
    const tb::Image8& pressedImg = shot(1);
    const Rgb pressed = meanColour(pressedImg, faceX, faceY, 3, 3);
    EXPECT_TRUE(play->pressed());
    // The pressed tint scales green to 78 percent: a normal 190 should drop to about 148.
    EXPECT_NEAR(pressed.g, normal.g * 0.78, 6) << "pressed tint: " << pressed << " from " << normal;
    EXPECT_GT(colourDistance(meanColour(pressedImg, edgeX, faceY, 1, 3), normalEdge), 30) << "it sinks inward";
    EXPECT_EQ(taps, 0) << "a press alone is no tap";

    h.push(mouseButton(false, int(pr.center().x), int(pr.center().y)));
    const tb::Image8& releasedImg = shot(1);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(clickSound->isPlaying()) << "the authored listener played the click";
    EXPECT_LE(colourDistance(meanColour(releasedImg, faceX, faceY, 3, 3), normal), 3);

    // Pressed on the button but let go elsewhere: no tap.
    h.push(mouseButton(true, int(pr.center().x), int(pr.center().y)));
    // This frame lets the press land on the button before the pointer moves away.
    shot(1);
    h.push(mouseMotion(int(pr.center().x), int(pr.y) - 60, 0, -60, true));
    h.push(mouseButton(false, int(pr.center().x), int(pr.y) - 60));
    shot(1);
    EXPECT_EQ(taps, 1);

    // Disabled: the face is the normal look tinted grey and half see-through over the town.
    const int lx = int(lr.x + lr.width * 0.1f), ly = int(lr.center().y);
    const Rgb ground = meanColour(shot(), int(lr.x + lr.width) + 12, ly, 3, 3);
    // Switched on for one picture only, to measure the shaded face before the disabled tint goes
    // over it. It must be off again before the tap below.
    locked->SetInteractable(true);
    const Rgb lockedNormal = meanColour(shot(), lx, ly, 3, 3);
    locked->SetInteractable(false);
    const Rgb disabled = meanColour(shot(), lx, ly, 3, 3);
    const float alpha = float(0xB0) / 255.0f;
    // Tint first, then blend by alpha 176 / 255, about 0.69. A red of 190 over ground of 100 gives
    // 190 x 0.627 x 0.69 + 100 x 0.31, about 113.
    const Rgb expected{int(lockedNormal.r * (160 / 255.0f) * alpha + ground.r * (1 - alpha)),
                       int(lockedNormal.g * (168 / 255.0f) * alpha + ground.g * (1 - alpha)),
                       int(lockedNormal.b * (180 / 255.0f) * alpha + ground.b * (1 - alpha))};
    EXPECT_LE(colourDistance(disabled, expected), 10) << disabled << " expected " << expected;
    EXPECT_GT(colourDistance(disabled, lockedNormal), 30);
    h.push(mouseButton(true, lx, ly));
    shot(1);
    h.push(mouseButton(false, lx, ly));
    shot(1);
    EXPECT_EQ(lockedTaps, 0);
    EXPECT_FALSE(locked->pressed());
}

TEST_F(Showcase, TheSliderFollowsMouseAndFingerDrags) {
    START_OR_SKIP();
    auto* slider = component<tb::Slider>("Canvas/GaugePanel/VolumeSlider");
    const tb::ScreenRect sr = rect("Canvas/GaugePanel/VolumeSlider");
    const int y = int(sr.center().y);
    // Turns a slider value into a pixel column, taking 0..1 to span the whole rect: at x 100 and
    // 200 wide, 0.8 is column 260.
    auto xAt = [&](float t) { return int(std::lround(sr.x + sr.width * t)); };
    const Rgb knob{255, 255, 255}, fill{51, 158, 255};

    struct Case {
        const char* how;
        float from, to;
        bool finger;
    };
    // The order matters: the finger takes hold at 0.8, where the mouse drag has left the knob.
    const Case cases[] = {{"mouse", 0.4f, 0.8f, false}, {"finger", 0.8f, 0.25f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.finger) {
            // SDL gives touch positions as fractions of the window, so the pixels are divided by
            // its size. The finger id stays 5 from down to up, which makes the events one drag.
            h.push(finger(SDL_FINGERDOWN, 5, float(xAt(c.from)) / 1280.0f, float(y) / 720.0f));
            shot(1);
            h.push(finger(SDL_FINGERMOTION, 5, float(xAt((c.from + c.to) / 2)) / 1280.0f, float(y) / 720.0f));
            shot(1);
            h.push(finger(SDL_FINGERMOTION, 5, float(xAt(c.to)) / 1280.0f, float(y) / 720.0f));
            shot(1);
            h.push(finger(SDL_FINGERUP, 5, float(xAt(c.to)) / 1280.0f, float(y) / 720.0f));
        } else {
            h.push(mouseMotion(xAt(c.from), y, 0, 0, false));
            h.push(mouseButton(true, xAt(c.from), y));
            shot(1);
            // The relative motion is the distance from the previous step, so it agrees with the
            // positions sent.
            h.push(mouseMotion(xAt((c.from + c.to) / 2), y, xAt((c.from + c.to) / 2) - xAt(c.from), 0, true));
            shot(1);
            h.push(mouseMotion(xAt(c.to), y, xAt(c.to) - xAt((c.from + c.to) / 2), 0, true));
            shot(1);
            h.push(mouseButton(false, xAt(c.to), y));
        }
        const tb::Image8& img = shot(2);
        EXPECT_NEAR(slider->value, c.to, 0.01);
        EXPECT_LE(colourDistance(meanColour(img, xAt(c.to), y, 3, 3), knob), 30) << "the knob sits at the value";
        EXPECT_LE(colourDistance(meanColour(img, xAt(c.to * 0.5f), y, 3, 3), fill), 16) << "filled up to it";
        // 0.12 past the value steps clear of the knob: 0.92 after the mouse drag, 0.37 after the
        // finger. The cap keeps the sample on the slider.
        EXPECT_GT(colourDistance(meanColour(img, xAt(std::min(1.0f, c.to + 0.12f)), y, 3, 3), fill), 60)
            << "and no further";
    }
}

}  // namespace

namespace {

// Adds no setup of its own; it gives these tests a separate suite name with the same helpers. The
// harness is released by its own destructor, so the empty TearDown loses nothing.
struct DrivingControls : Showcase {
    void SetUp() override { Showcase::SetUp(); }
    void TearDown() override {}
};

TEST_F(DrivingControls, TheSteeringWheelTurnsUnderAFingerDragAndSpringsBack) {
    START_OR_SKIP();
    tb::VehicleManager::setMobileController(tb::MobileController::SteeringWheel);
    auto* wheel = component<tb::OnScreenSteeringWheel>("Canvas/DrivingControls/SteeringWheel");
    const tb::ScreenRect wr = rect("Canvas/DrivingControls/SteeringWheel");
    const glm::vec2 c = {wr.center().x, wr.center().y};
    const float rim = wr.width * 0.5f * 0.9f;    // on the ring the hand holds
    const float spoke = wr.width * 0.5f * 0.5f;  // halfway out along a spoke
    const Rgb ink{29, 53, 87};
    // Half-way up above the hub: only the bottom spoke, turned half round, shows there.
    auto above = [&](const tb::Image8& img) { return meanColour(img, int(c.x), int(c.y - spoke), 3, 3); };
    auto below = [&](const tb::Image8& img) { return meanColour(img, int(c.x), int(c.y + spoke), 3, 3); };

    const tb::Image8& rest = shot();
    EXPECT_LE(colourDistance(below(rest), ink), 40) << "the bottom spoke: " << below(rest);
    EXPECT_GT(colourDistance(above(rest), ink), 60) << "nothing straight up at rest: " << above(rest);

    // A finger goes round the rim clockwise from 3 o'clock to 9 o'clock, through 6.
    auto at = [&](float deg) {
        // Here 0 degrees is 3 o'clock, unlike the radial fill above. Because y grows downwards,
        // rising angles go clockwise: 90 degrees is the bottom of the rim.
        const float a = glm::radians(deg);
        return glm::vec2((c.x + std::cos(a) * rim) / 1280.0f, (c.y + std::sin(a) * rim) / 720.0f);
    };
    h.push(finger(SDL_FINGERDOWN, 3, at(0).x, at(0).y));
    shot(1);
    // Small steps with a frame each, because a single jump to the opposite side would not say
    // which way round the finger went.
    for (int deg = 10; deg <= 180; deg += 10) {
        h.push(finger(SDL_FINGERMOTION, 3, at(float(deg)).x, at(float(deg)).y));
        shot(1);
    }
    const tb::Image8& turned = shot(1);
    EXPECT_NEAR(wheel->angle(), 180.0f, 1.0f);
    // Steering is the share of the wheel's full lock, so the expected value follows `maxAngle` if
    // the scene changes it.
    EXPECT_NEAR(tb::TouchDrive::steer, 180.0f / wheel->maxAngle, 0.01f) << "clockwise steers right";
    EXPECT_LE(colourDistance(above(turned), ink), 40) << "the bottom spoke now points up: " << above(turned);
    EXPECT_GT(colourDistance(below(turned), ink), 60) << below(turned);

    // Let go: back to the centre at its return speed (180 degrees at 500 a second: 22 frames).
    h.push(finger(SDL_FINGERUP, 3, at(180).x, at(180).y));
    // Ten frames undo about 83 of the 180 degrees, so the wheel is still well off centre here.
    shot(10);
    EXPECT_GT(wheel->angle(), 0.0f) << "springs back, it does not snap";
    const tb::Image8& back = shot(20);
    // Thirty frames have now passed, more than the 22 needed. The exact comparison requires the
    // return to end on zero, without overshoot or a small remainder.
    EXPECT_EQ(wheel->angle(), 0.0f);
    EXPECT_EQ(tb::TouchDrive::steer, 0.0f);
    EXPECT_LE(colourDistance(below(back), ink), 40);
}

TEST_F(DrivingControls, PedalsHoldGasAndBrakeAndLightUpWhileHeld) {
    START_OR_SKIP();
    struct Case {
        const char* path;
        float gas, brake;
    };
    // Both values are checked for both pedals, so a pedal that also moves the other one fails.
    const Case cases[] = {{"Canvas/DrivingControls/Gas", 1, 0}, {"Canvas/DrivingControls/Brake", 0, 1}};
    for (const Case& pedal : cases) {
        SCOPED_TRACE(pedal.path);
        const tb::ScreenRect r = rect(pedal.path);
        // The pedal's face beside its grip lines.
        const int x = int(r.x + r.width * 0.1f), y = int(r.center().y);
        const Rgb normal = meanColour(shot(), x, y, 3, 3);
        h.push(mouseMotion(int(r.center().x), int(r.center().y), 0, 0, false));
        h.push(mouseButton(true, int(r.center().x), int(r.center().y)));
        shot(1);
        const Rgb held = meanColour(shot(1), x, y, 3, 3);
        EXPECT_EQ(tb::TouchDrive::gas, pedal.gas);
        EXPECT_EQ(tb::TouchDrive::brake, pedal.brake);
        // The three channels together must rise by more than 60, which proves a brighter look
        // without fixing its exact colour.
        EXPECT_GT(held.r + held.g + held.b, normal.r + normal.g + normal.b + 60) << held << " from " << normal;
        h.push(mouseButton(false, int(r.center().x), int(r.center().y)));
        const Rgb released = meanColour(shot(2), x, y, 3, 3);
        // Both must be back at zero before the next pedal is tried, or its own check would see the
        // leftover.
        EXPECT_EQ(tb::TouchDrive::gas, 0.0f);
        EXPECT_EQ(tb::TouchDrive::brake, 0.0f);
        EXPECT_LE(colourDistance(released, normal), 3);
    }
}

}  // namespace
