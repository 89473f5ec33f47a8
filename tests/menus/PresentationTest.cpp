// The small presentation pieces: the text gradient, the spinner, the showroom camera, the orbit
// camera and the random decoration.
#include "menus/CamRoate.hpp"
#include "menus/CameraHolder.hpp"
#include "menus/GradientText.hpp"
#include "menus/RandomObjOn.hpp"
#include "menus/RotateBar.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Random.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using tb::Color;
using tb::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

// Shared base for the pieces below. Each test gets its own engine and a known screen size and
// density, and drives both input and engine through frame().
struct Presentation : ::testing::Test {
    tb::Engine engine;
    void SetUp() override { tb::InputFeed::setScreen(1280, 720, 96); }
    // One frame with the input `feed` writes.
    template <class F>
    void frame(F&& feed, float dt = kFrame) {
        // The order counts: input is opened, filled and closed before the engine runs, so
        // components see it in the same frame. endFrame and the engine get the same dt.
        tb::InputFeed::beginFrame();
        feed();
        tb::InputFeed::endFrame(dt);
        engine.frame(dt);
    }
    // A separate overload, because the template above cannot deduce its callable type from an
    // empty argument list.
    void frame() {
        frame([] {});
    }
};

// ---- GradientText

tb::UiMesh quad(float w, float h) {
    // Corners are added as bottom-left, bottom-right, top-right, top-left, with y growing upward.
    // The expected blends in the gradient test follow this order.
    tb::UiMesh m;
    tb::UiVertex bl, br, tr, tl;
    bl.position = {0, 0};
    br.position = {w, 0};
    tr.position = {w, h};
    tl.position = {0, h};
    m.addQuad(bl, br, tr, tl);
    return m;
}

void expectColour(const Color& got, const Color& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

TEST_F(Presentation, AGradientRunsFromTheEndColourAtTheBottomOrLeftToTheStartColour) {
    const Color top{1, 0.8f, 0, 1}, bottom{0.2f, 0, 0.4f, 1};
    struct Case {
        GradientText::Type type;
        float offset;
        // Expected blend (0 = EndColor, 1 = StartColor) at bottom-left, bottom-right, top-right, top-left.
        float bl, br, tr, tl;
    };
    // The offset is taken off a corner's 0 to 1 position and the result is held to that range.
    // With 0.5 the top gives 1 - 0.5 = 0.5 and the bottom -0.5, held at 0; with -0.5 the bottom
    // gives 0.5 and the top 1.5, held at 1.
    const Case cases[] = {
        {GradientText::Type::Vertical, 0, 0, 0, 1, 1},
        {GradientText::Type::Horizontal, 0, 0, 1, 1, 0},
        // The lower half of the blend is pushed under 0: pure EndColor up to the middle.
        {GradientText::Type::Vertical, 0.5f, 0, 0, 0.5f, 0.5f},
        {GradientText::Type::Vertical, -0.5f, 0.5f, 0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type) * 10 + c.offset);
        auto* o = engine.createObject("Title");
        auto* g = o->AddComponent<GradientText>();
        g->GradientType = c.type;
        g->Offset = c.offset;
        g->StartColor = top;
        g->EndColor = bottom;
        tb::UiMesh m = quad(300, 80);
        // Goes through the object's modifiers instead of calling the component, so this also
        // covers the gradient being picked up from its object.
        tb::applyMeshModifiers(*o, m);
        const float want[] = {c.bl, c.br, c.tr, c.tl};
        for (int i = 0; i < 4; ++i) {
            const float t = want[i];
            // A plain linear mix. For t = 0.5 red is 0.2 + 0.8 x 0.5 = 0.6, green 0.4 and blue 0.4
            // - 0.4 x 0.5 = 0.2.
            expectColour(m.vertices[size_t(i)].color,
                         {bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                          bottom.b + (top.b - bottom.b) * t, 1},
                         "vertex");
        }
    }
}

TEST_F(Presentation, ASingleColourGradientAFlatMeshAndAnOffGradientStayWhole) {
    auto* o = engine.createObject("Title");
    auto* g = o->AddComponent<GradientText>();
    g->StartColor = g->EndColor = Color{0.3f, 0.6f, 0.9f, 1};
    tb::UiMesh m = quad(200, 50);
    g->ModifyMesh(m);
    for (auto& v : m.vertices) expectColour(v.color, g->StartColor, "single colour");

    // Every vertex on one line: no division by a zero span.
    g->EndColor = Color::black();
    // Zero height puts all four corners at the same level; the blend then counts as 0 and they
    // take EndColor.
    tb::UiMesh flat = quad(200, 0);
    g->ModifyMesh(flat);
    for (auto& v : flat.vertices) {
        EXPECT_FALSE(std::isnan(v.color.r));
        expectColour(v.color, Color::black(), "flat");
    }

    tb::UiMesh untouched = quad(200, 50);
    // A disabled gradient must leave the mesh alone, so the vertices keep the white they were
    // created with.
    g->setEnabled(false);
    g->ModifyMesh(untouched);
    for (auto& v : untouched.vertices) expectColour(v.color, Color::white(), "disabled");
    tb::UiMesh empty;
    // Switched on again first, so that the empty mesh is what gets tested and not the disabled
    // state.
    g->setEnabled(true);
    g->ModifyMesh(empty);
    EXPECT_TRUE(empty.vertices.empty());
}

// ---- RotateBar

TEST_F(Presentation, TheSpinnerTurnsTenDegreesClockwiseEveryFrameWhateverTheFrameTime) {
    // Three different frame times give the same step, so the turn must not be scaled by dt. The
    // angle reads back between 0 and 360, which makes -30 come out as 330.
    auto* o = engine.createObject("Spinner");
    o->AddComponent<RotateBar>();
    frame([] {}, 1.0f / 30.0f);
    frame([] {}, 1.0f / 120.0f);
    frame([] {}, 1.0f / 60.0f);
    // Three frames: -30 degrees about z, however long each frame was.
    EXPECT_NEAR(o->transform().localEulerAngles().z, 330.0f, 1e-3f);
}

// ---- CamRoate

struct Showroom : Presentation {
    // The bus stands at the origin and the camera 10 m behind it and 3 m up. The root is assigned
    // before any frame runs, so the camera has something to circle from its first update.
    tb::SceneObject* bus = nullptr;
    tb::SceneObject* cameraObj = nullptr;
    tb::Camera* camera = nullptr;
    CamRoate* rot = nullptr;
    void SetUp() override {
        Presentation::SetUp();
        bus = engine.createObject("Bus");
        bus->transform().setPosition({0, 0, 0});
        cameraObj = engine.createObject("Main Camera");
        cameraObj->tag = "MainCamera";
        cameraObj->transform().setPosition({0, 3, -10});
        camera = cameraObj->AddComponent<tb::Camera>();
        rot = cameraObj->AddComponent<CamRoate>();
        rot->vehicleRoot = &bus->transform();
    }
    // The camera's bearing around the bus, degrees.
    float bearing() const {
        const Vec3 p = cameraObj->transform().position();
        // Zero lies along +Z and the angle jumps between 180 and -180. The camera starts at z =
        // -10, right at that jump, so differences between bearings have to be unwrapped.
        return std::atan2(p.x, p.z) * 180.0f / 3.14159265f;
    }
};

// 600 frames let both easings settle: the turn rate from rest to 5 x 0.05 = 0.25 degrees a frame,
// and the view from a deliberately different 40 to 60.
TEST_F(Showroom, WithNoFingerTheCameraSettlesAtAQuarterDegreeAFrameAroundTheBus) {
    camera->fieldOfView = 40;
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_NEAR(rot->x, 0.25f, 1e-3f) << "idle rate: cameraRotateSpeed x 0.05";
    const float before = bearing();
    frame();
    // Brings the difference back across the jump: from 179.9 to -179.85 is -359.75, and adding 360
    // gives the true 0.25.
    float turned = bearing() - before;
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    EXPECT_NEAR(std::fabs(turned), 0.25f, 1e-2f);
    const Vec3 p = cameraObj->transform().position();
    EXPECT_NEAR(std::hypot(p.x, p.z), 10.0f, 1e-3f) << "it circles the bus at its distance";
    EXPECT_NEAR(p.y, 3.0f, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 0.5f) << "the view eases back to 60";
}

// One continuous session: each stage starts from the rate the one before left in rot->x, so the
// stages cannot be reordered.
TEST_F(Showroom, ASwipePullsTheTurnItsWayARestingFingerHoldsItAndTwoFingersCountAsNone) {
    // One finger moving right, 30 px a frame: the rate heads for 2 x 5 = 10 degrees a frame.
    frame([] { tb::InputFeed::touchDown(1, {600, 400}); });
    // The finger's position, carried through the stages. It ends the first swipe at 600 + 120 x 30
    // = 4200, far beyond the 1280 px screen, as the test relies on movement and not on place.
    float x = 600;
    for (int i = 0; i < 120; ++i) {
        x += 30;
        frame([&] { tb::InputFeed::touchMove(1, {x, 400}); });
    }
    EXPECT_GT(rot->x, 9.0f);
    EXPECT_LE(rot->x, 10.0f);
    const float swiping = rot->x;

    // The finger rests: the rate holds.
    for (int i = 0; i < 30; ++i) frame();
    // Compared with the stored rate itself: a resting finger neither feeds the rate nor lets it
    // decay.
    EXPECT_FLOAT_EQ(rot->x, swiping);

    // A second finger: no swipe, the rate decays toward idle.
    frame([] { tb::InputFeed::touchDown(2, {300, 300}); });
    // The first finger keeps moving, now to the left, yet the rate only eases toward idle. After
    // so few frames it must still lie between the two bounds.
    for (int i = 0; i < 10; ++i)
        frame([&] {
            x -= 30;
            tb::InputFeed::touchMove(1, {x, 400});
        });
    EXPECT_LT(rot->x, swiping) << "two fingers are not a swipe";
    EXPECT_GT(rot->x, 0.25f);

    // A swipe the other way turns the other way.
    frame([&] {
        // Both fingers are lifted in one frame, so the next touch is again a single finger.
        tb::InputFeed::touchUp(1, {x, 400});
        tb::InputFeed::touchUp(2, {300, 300});
    });
    frame([] { tb::InputFeed::touchDown(3, {600, 400}); });
    // Twice as many frames as the first swipe, because the rate has to pass through zero before it
    // nears -10.
    for (int i = 0; i < 240; ++i)
        frame([&] {
            x -= 30;
            tb::InputFeed::touchMove(3, {x, 400});
        });
    EXPECT_LT(rot->x, -9.0f);

    // Switched off (the mode screen), the camera stands.
    rot->setEnabled(false);
    // The last swipe left a high rate, so a camera that still ran would visibly move in this one
    // frame.
    const Vec3 p = cameraObj->transform().position();
    frame();
    EXPECT_EQ(cameraObj->transform().position(), p);
}

// ---- CameraHolder

struct Orbit : Presentation {
    // The camera's angles are set before the holder is added and the holder's fields before the
    // first frame, because Start reads the angles and that same frame places the camera.
    tb::SceneObject* target = nullptr;
    tb::SceneObject* cam = nullptr;
    CameraHolder* holder = nullptr;
    void SetUp() override {
        Presentation::SetUp();
        target = engine.createObject("Target");
        target->transform().setPosition({5, 1, 5});
        cam = engine.createObject("Cam");
        cam->transform().setEulerAngles({20, 90, 0});
        holder = cam->AddComponent<CameraHolder>();
        holder->Holder = &target->transform();
        holder->currDistance = 10;
        holder->xRotate = 250;
        holder->yRotate = 120;
        holder->yMinLimit = -20;
        holder->yMaxLimit = 80;
        frame();  // Start, and the first placement
    }
    // Measured between the objects, not read from currDistance; the two differ when a frame
    // changes the field without moving the camera.
    float distance() const { return glm::length(cam->transform().position() - target->transform().position()); }
};

// The holder's x is the yaw and its y the pitch, so the Euler angles (20, 90, 0) arrive swapped: x
// = 90, y = 20.
TEST_F(Orbit, StartTakesTheObjectsTurnAndAFirstFramePlacesItBehindTheHolder) {
    EXPECT_NEAR(holder->x, 90.0f, 1e-3f);
    EXPECT_NEAR(holder->y, 20.0f, 1e-3f);
    EXPECT_NEAR(distance(), 10.0f, 1e-3f);
    // Yaw 90: behind the holder is -x.
    EXPECT_LT(cam->transform().position().x, 5.0f);
}

TEST_F(Orbit, ScrollingInNeverStartsAFrameCloserThanTwo) {
    // Each notch is 0.1 on the axis, 2 m of distance.
    for (int i = 0; i < 10; ++i) frame([] { tb::InputFeed::mouseScroll({0, 3}); });
    // The floor applies at the start of a frame; the scroll of that frame may go below it.
    EXPECT_NEAR(holder->currDistance, 2.0f - 6.0f, 1e-3f);
    // With no scroll, the floor is the only thing acting, and the camera is placed at 2 m.
    frame();
    EXPECT_NEAR(holder->currDistance, 2.0f, 1e-3f);
    EXPECT_NEAR(distance(), 2.0f, 1e-3f);
}

// The cases step just over the edge of the corner box. Being outside on one axis is enough to
// turn, as (390, 240) and (370, 260) show, so both coordinates must lie inside for the drag to be
// ignored.
TEST_F(Orbit, DraggingTurnsItExceptInTheTopLeftCornerWhereTheUiSits) {
    struct Case {
        float dpi;
        glm::vec2 at;
        bool turns;
    };
    const Case cases[] = {
        {96, {370, 240}, false}, {96, {390, 240}, true},
        {96, {370, 260}, true},  {400, {740, 490}, false},  // twice the box at 400 dpi
        {400, {780, 490}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        tb::InputFeed::setScreen(1920, 1080, c.dpi);
        // The holder is carried from case to case, so each one compares with its own starting
        // values.
        const float x0 = holder->x, d0 = holder->currDistance;
        frame([&] {
            tb::InputFeed::mouseMove(c.at, {0, 0});
            tb::InputFeed::mouseButton(0, true);
        });
        frame([&] {
            // The position stays at c.at and only the movement of 20 is reported, so the corner
            // test judges the same point during the whole drag.
            tb::InputFeed::mouseMove(c.at + glm::vec2(0, 0), {20, 0});
            tb::InputFeed::mouseScroll({0, 1});
        });
        if (c.turns) {
            EXPECT_GT(holder->x, x0);
            EXPECT_FALSE(tb::Input::cursorVisible());
            EXPECT_NEAR(distance(), holder->currDistance, 1e-3f);
        } else {
            EXPECT_EQ(holder->x, x0);
            // In the first case one notch takes currDistance from 10 to 8 while the camera still
            // stands 10 m away.
            EXPECT_NE(holder->currDistance, d0) << "the scroll is counted";
            EXPECT_NE(distance(), holder->currDistance) << "but not applied in that frame";
        }
        // Released after every case; otherwise the next one would start with the button already
        // held.
        frame([] { tb::InputFeed::mouseButton(0, false); });
        EXPECT_TRUE(tb::Input::cursorVisible()) << "let go, the cursor is back";
    }
}

TEST_F(Orbit, TheAngleClampWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    const Case cases[] = {
        {-370, -20, 80, -10}, {370, -20, 80, 10}, {100, -20, 80, 80}, {-50, -20, 80, -20}, {30, -20, 80, 30}};
    // A full turn is added or taken off first: -370 becomes -10 and 370 becomes 10, both within
    // the limits. 100 and -50 are less than a turn and go straight to the nearest limit.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CameraHolder::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

// ---- RandomObjOn

TEST_F(Presentation, TheRandomDecorationSwitchesOnOneOfItsObjectsAndLeavesTheOthers) {
    // Collects the index picked for each seed. Car 3 is on from the start, so picking it changes
    // nothing; it is inferred when none of the first three came on.
    std::set<int> picked;
    for (int seed = 0; seed < 40; ++seed) {
        // Fixed seeds make the forty picks the same on every run, so the final count of four
        // cannot fail by chance.
        tb::Random::seed(uint64_t(seed));
        std::vector<tb::SceneObject*> cars;
        for (int i = 0; i < 4; ++i) {
            cars.push_back(engine.createObject("Car" + std::to_string(i)));
            cars.back()->SetActive(i == 3);  // the scene leaves car 3 on
        }
        auto* holder = engine.createObject("Cars");
        auto* r = holder->AddComponent<RandomObjOn>();
        r->ParkingCars = cars;
        // Called by hand because the list is filled only after the component has been added.
        r->Awake();
        int on = 0, onIndex = -1;
        for (int i = 0; i < 3; ++i)
            if (cars[size_t(i)]->activeSelf()) ++on, onIndex = i;
        // None is allowed here as well as one, for the seeds that pick car 3.
        EXPECT_LE(on, 1);
        EXPECT_TRUE(cars[3]->activeSelf()) << "the authored state of the others stays";
        picked.insert(on ? onIndex : 3);
        for (auto* c : cars) engine.destroy(c);
        engine.destroy(holder);
        engine.frame(kFrame);
    }
    EXPECT_EQ(picked.size(), 4u) << "every car gets picked sometimes";

    // There is no value to check: the test passes if an empty list causes no failure.
    auto* empty = engine.createObject("None");
    empty->AddComponent<RandomObjOn>();  // nothing to pick from: nothing happens
}

}  // namespace
