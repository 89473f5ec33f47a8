#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/TypeRegistry.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/DrivingCamera.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

using tb::Vec3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct CameraTest : ::testing::Test {
    tb::Engine engine;
    tb::SceneObject* bus = nullptr;
    tb::SceneObject* camObj = nullptr;
    tb::DrivingCamera* cam = nullptr;

    void SetUp() override {
        tb::InputFeed::setScreen(1280, 720, 96);
        // A 12 m bus, 2.6 m wide and 3.2 m tall, its origin on the ground under its middle.
        bus = engine.createObject("Bus");
        bus->AddComponent<tb::Rigidbody>()->SetKinematic(true);
        auto* body = bus->AddComponent<tb::BoxCollider>();
        body->setSize({2.6f, 3.2f, 12.0f});
        body->setCenter({0, 1.6f, 0});
        camObj = engine.createObject("Camera");
        camObj->AddComponent<tb::Camera>();
        cam = camObj->AddComponent<tb::DrivingCamera>();
        cam->target = &bus->transform();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tb::InputFeed::beginFrame();
            tb::InputFeed::endFrame(kFrame);
            engine.frame(kFrame);
        }
    }
    template <class F>
    void frameWith(F&& feed) {
        tb::InputFeed::beginFrame();
        feed();
        tb::InputFeed::endFrame(kFrame);
        engine.frame(kFrame);
    }
    // The camera's position in the bus's own space.
    Vec3 camInBus() const { return bus->transform().inverseTransformPoint(camObj->transform().position()); }
    bool insideBus() const {
        const Vec3 p = camInBus();
        return std::fabs(p.x) < 1.3f && p.y > 0.0f && p.y < 3.2f && std::fabs(p.z) < 6.0f;
    }
    // How straight the camera looks at the bus: 1 dead on.
    float aimAtBus() const {
        const Vec3 to = glm::normalize(bus->transform().position() + Vec3(0, 1.5f, 0) - camObj->transform().position());
        return glm::dot(to, camObj->transform().forward());
    }
};

struct ModeCase {
    const char* name;
    std::function<void(tb::DrivingCamera&)> choose;
    bool top;
};
struct CameraModes : CameraTest, ::testing::WithParamInterface<ModeCase> {};

TEST_P(CameraModes, SitsBehindOrAboveTheBusWhicheverWayItFaces) {
    const ModeCase c = GetParam();
    for (float yaw : {0.0f, 90.0f, 215.0f}) {
        SCOPED_TRACE(yaw);
        bus->transform().setPosition({30, 0, -40});
        bus->transform().setEulerAngles({0, yaw, 0});
        c.choose(*cam);
        cam->Snap();
        frames(2);
        const Vec3 p = camInBus();
        if (c.top) {
            EXPECT_EQ(cam->mode, tb::DrivingCamera::Mode::TopView);
            EXPECT_GT(p.y, 25.0f);
            EXPECT_LT(camObj->transform().forward().y, -0.95f) << "looks down";
            // Up the screen is the street direction nearest the bus's nose.
            EXPECT_GT(glm::dot(camObj->transform().up(), bus->transform().forward()), 0.7f);
            EXPECT_NEAR(std::fmod(cam->topHeading() + 360.0f, 90.0f), 0.0f, 1e-3f);
        } else {
            EXPECT_EQ(cam->mode, tb::DrivingCamera::Mode::ThirdPerson);
            EXPECT_LT(p.z, -6.0f) << "behind the tail";
            EXPECT_NEAR(p.x, 0.0f, 0.05f);
            EXPECT_GT(p.y, 3.2f) << "above the roof";
            EXPECT_GT(aimAtBus(), 0.95f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ByOperationOrName, CameraModes,
    ::testing::Values(ModeCase{"SetThirdPerson", [](tb::DrivingCamera& c) { c.SetThirdPerson(); }, false},
                      ModeCase{"SetTopView", [](tb::DrivingCamera& c) { c.SetTopView(); }, true},
                      ModeCase{"NameTopView", [](tb::DrivingCamera& c) { c.SetMode("top view"); }, true},
                      ModeCase{"NameThirdPerson",
                               [](tb::DrivingCamera& c) {
                                   c.SetTopView();
                                   c.SetMode("Third-Person");
                               },
                               false},
                      ModeCase{"ByRegistry",
                               [](tb::DrivingCamera& c) {
                                   EXPECT_EQ(
                                       tb::TypeRegistry::get().invoke(c, "SetMode", tb::Value(std::string("TopView"))),
                                       "");
                               },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, AnUnknownModeNameIsLoggedAndChangesNothing) {
    cam->SetTopView();
    tb::Log::clear();
    cam->SetMode("cockpit");
    EXPECT_EQ(cam->mode, tb::DrivingCamera::Mode::TopView);
    EXPECT_TRUE(tb::Log::contains("unknown camera mode \"cockpit\""));
}

TEST_F(CameraTest, FollowsSmoothlyButJumpsWithABusThatWasPlaced) {
    frames(1);
    const Vec3 before = camObj->transform().position();
    bus->transform().setPosition({0, 0, 4});
    frames(1);
    const float moved = glm::distance(camObj->transform().position(), before);
    EXPECT_GT(moved, 0.0f);
    EXPECT_LT(moved, 1.0f) << "a 4 m step is followed gradually";
    frames(120);
    EXPECT_NEAR(camInBus().z, -11.0f, 0.5f) << "caught up after two seconds";

    bus->transform().setPosition({300, 0, 300});
    frames(1);
    EXPECT_LT(camInBus().z, -6.0f) << "a placed bus is followed at once";
    EXPECT_LT(std::fabs(camInBus().x), 0.05f);

    // Switching modes swings over smoothly too.
    cam->SetTopView();
    frames(1);
    EXPECT_LT(camInBus().y, 20.0f);
    frames(120);
    EXPECT_GT(camInBus().y, 25.0f);
}

TEST_F(CameraTest, SwitchedBackOnItIsBehindTheBusAtOnce) {
    frames(2);
    // Another camera has the view while the bus drives on (less than a placing jump).
    camObj->SetActive(false);
    bus->transform().setPosition({0, 0, 25});
    bus->transform().setEulerAngles({0, 90, 0});
    frames(30);
    camObj->SetActive(true);
    frames(1);
    EXPECT_NEAR(camInBus().z, -11.0f, 0.5f);
    EXPECT_NEAR(camInBus().x, 0.0f, 0.05f);
    EXPECT_GT(aimAtBus(), 0.95f);

    // The same for the component alone.
    cam->setEnabled(false);
    bus->transform().setPosition({0, 0, 0});
    frames(2);
    cam->setEnabled(true);
    frames(1);
    EXPECT_NEAR(camInBus().z, -11.0f, 0.5f);
}

TEST_F(CameraTest, NeverEndsUpInsideTheBus) {
    // Settings that would put it in the cabin.
    cam->distance = 2.0f;
    cam->height = 1.5f;
    cam->lookAhead = 0.0f;
    frames(2);
    EXPECT_FALSE(insideBus()) << "at " << camInBus().x << " " << camInBus().y << " " << camInBus().z;

    // Backing up fast into a camera that follows lazily.
    cam->distance = 13.0f;
    cam->height = 5.0f;
    cam->followSharpness = 0.5f;
    cam->Snap();
    for (int i = 0; i < 180; ++i) {
        bus->transform().translate({0, 0, -15.0f * kFrame});
        frames(1);
        ASSERT_FALSE(insideBus()) << "frame " << i << " at " << camInBus().z;
    }
}

TEST_F(CameraTest, StaysOnTheBusSideOfAWall) {
    // A wall across the road 6 m behind the bus's middle, taller than the camera.
    auto* wall = engine.createObject("Wall");
    wall->transform().setPosition({0, 5, -8});
    wall->AddComponent<tb::BoxCollider>()->setSize({20, 10, 1});
    frames(3);
    EXPECT_GT(camObj->transform().position().z, -7.5f) << "in front of the wall's near face";
    EXPECT_FALSE(insideBus());
}

// A lamp post between the bus and where the camera wants to be: the camera comes in on the ray
// to stand in front of it, and goes back out once the bus has driven past.
TEST_F(CameraTest, PullsInFrontOfAPostBetweenItAndTheBusAndLetsGoAfterIt) {
    auto* post = engine.createObject("Post");
    post->transform().setPosition({0, 2.5f, -9});
    post->AddComponent<tb::BoxCollider>()->setSize({0.3f, 5, 0.3f});
    cam->Snap();
    frames(2);
    const Vec3 at = camObj->transform().position();
    EXPECT_GT(at.z, -9.0f + 0.1f) << "on the bus's side of the post";
    EXPECT_LT(bus->transform().inverseTransformPoint(at).z, -3.0f) << "still behind the bus";
    for (int i = 0; i < 120; ++i) {
        bus->transform().translate({0, 0, 10.0f * kFrame});
        frames(1);
    }
    frames(60);
    EXPECT_LT(camInBus().z, -10.0f) << "back at its usual distance behind the bus";
}

// The town's own trees and lamps, from their templates: the camera comes in front of whatever of
// them stands on its line to the bus (a crown above the trunk, a pole, a lamp's head out on its
// arm) and is not bothered by one beside the road.
TEST_F(CameraTest, PullsInFrontOfTheTownsTreeCrownsAndLampsOnItsLine) {
    struct Case {
        const char* what;
        const char* templ;
        Vec3 at;
        float yaw;
        bool inTheWay;
    } cases[] = {
        // The camera's line runs from (0, 1.8, 2) up to (0, 5, -11): 4.5 m up at z = -9, over
        // the trunk's top (2.4 m) and through the crown.
        {"a tree's crown", "Tree", {0, 0, -9}, 0, true},
        {"a lamp's pole", "StreetLamp", {0, 0, -9}, 0, true},
        // The pole 1.35 m to the side, its head over the line where that is 4.85 m up.
        {"a lamp's head", "StreetLamp", {-1.35f, 0, -10.4f}, 90, true},
        {"a tree beside the road", "Tree", {8, 0, -9}, 0, false},
    };
    tb::ContentLibrary lib(TB_SOURCE_CONTENT);
    auto& scene = engine.scratchScene("street");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json thing = {{{"template", c.templ},
                                       {"name", "Thing"},
                                       {"position", {c.at.x, c.at.y, c.at.z}},
                                       {"rotation", {0, c.yaw, 0}}}};
        auto built = tb::buildObjects(engine, scene, nullptr, thing, "street.json", "", &lib, false, true);
        ASSERT_EQ(built.roots.size(), 1u);
        cam->Snap();
        frames(2);
        const float z = camObj->transform().position().z;
        if (c.inTheWay) EXPECT_GT(z, c.at.z) << "in front of it, on the bus's side";
        else EXPECT_LT(z, -10.9f) << "at its usual distance";
        EXPECT_LT(camInBus().z, -2.0f) << "still behind the bus";
        engine.destroy(built.roots[0]);
        frames(1);
    }
}

// Through a full-lock turn the bus stays in the middle third of the picture, nose and tail.
TEST_F(CameraTest, KeepsTheBusInTheMiddleThirdThroughATurn) {
    auto* view = camObj->GetComponent<tb::Camera>();
    cam->Snap();
    float yaw = 0;
    float worst = 0;
    for (int i = 0; i < 240; ++i) {
        // 6 m/s on an 8.5 m circle: a right turn at a junction.
        yaw += glm::degrees(6.0f / 8.5f) * kFrame;
        bus->transform().setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        bus->transform().translate(bus->transform().forward() * (6.0f * kFrame));
        frames(1);
        for (float along : {-6.0f, 0.0f, 6.0f}) {
            // Across the picture, -0.5 at its left edge to 0.5 at its right, in a 16:9 window.
            const Vec3 p = camObj->transform().inverseTransformPoint(bus->transform().transformPoint({0, 1.6f, along}));
            const float across = 0.5f * (p.x / p.z) / (std::tan(glm::radians(view->fieldOfView) * 0.5f) * 16.0f / 9.0f);
            worst = std::max(worst, std::fabs(across));
        }
    }
    EXPECT_LT(worst, 1.0f / 6.0f) << "a sixth either side of the middle";
}

// The top view shows the street the bus drives in, north or east up; steering within a street
// does not turn the picture, turning into another street does.
TEST_F(CameraTest, TheTopViewTurnsWithTheStreetNotWithTheSteering) {
    cam->SetTopView();
    cam->Snap();
    for (float yaw : {20.0f, -25.0f, 40.0f, -10.0f}) {
        bus->transform().setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        frames(30);
        EXPECT_FLOAT_EQ(cam->topHeading(), 0.0f) << yaw;
    }
    bus->transform().setRotation(glm::angleAxis(glm::radians(85.0f), Vec3(0, 1, 0)));
    frames(120);
    EXPECT_FLOAT_EQ(cam->topHeading(), 90.0f);
    const Vec3 up = camObj->transform().up();
    EXPECT_GT(up.x, 0.95f) << "east is up the screen now";
    EXPECT_GT(camObj->transform().position().y, 25.0f) << "high enough for the bus and its bay";
}

TEST_F(CameraTest, DragsOrbitTheThirdPersonCameraOnlyWhenAllowedAndNotOverTheUi) {
    auto drag = [&](glm::vec2 from, float dx) {
        frameWith([&] { tb::InputFeed::touchDown(1, from); });
        for (int i = 1; i <= 10; ++i)
            frameWith([&] { tb::InputFeed::touchMove(1, from + glm::vec2(dx * float(i) / 10.0f, 0)); });
        frameWith([&] { tb::InputFeed::touchUp(1, from + glm::vec2(dx, 0)); });
    };
    frames(1);
    drag({640, 300}, 300.0f);
    EXPECT_EQ(cam->orbit().x, 0.0f) << "no orbit unless the flag is set";

    cam->SetOrbitInThirdPerson(true);
    drag({640, 300}, 300.0f);
    EXPECT_NEAR(cam->orbit().x, 90.0f, 0.5f) << "0.3 degrees per pixel";
    frames(180);
    EXPECT_LT(camInBus().x, -8.0f) << "swung round to the bus's left side";
    EXPECT_NEAR(camInBus().z, 2.0f, 1.0f);
    EXPECT_GT(aimAtBus(), 0.9f);

    // A drag that begins on a HUD element belongs to the HUD.
    auto* canvas = engine.createObject("Canvas");
    canvas->AddComponent<tb::Canvas>();
    auto* panel = engine.createObject("Panel", canvas);
    auto* rt = panel->AddComponent<tb::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {200, 200};
    rt->sizeDelta = {300, 300};
    panel->AddComponent<tb::Image>();
    drag({133, 587}, 300.0f);  // reference (200, 200) at 1280x720
    EXPECT_NEAR(cam->orbit().x, 90.0f, 0.5f);

    // The top view does not orbit, and clearing the flag puts the camera back behind.
    cam->SetTopView();
    drag({640, 300}, 300.0f);
    EXPECT_NEAR(cam->orbit().x, 90.0f, 0.5f);
    cam->SetThirdPerson();
    cam->SetOrbitInThirdPerson(false);
    EXPECT_EQ(cam->orbit().x, 0.0f);
    frames(240);
    EXPECT_LT(camInBus().z, -8.0f);
}

TEST_F(CameraTest, WithoutATargetFollowsTheActivePlayerVehicle) {
    cam->target = nullptr;
    frames(1);  // nothing to follow: stays put, no crash
    EXPECT_EQ(cam->followed(), nullptr);

    auto makeBus = [&](const char* name, Vec3 at) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(at);
        o->AddComponent<tb::Rigidbody>()->SetKinematic(true);
        o->AddComponent<tb::BoxCollider>()->setSize({2.6f, 3.2f, 12.0f});
        return o->AddComponent<tb::CarController>();
    };
    auto* first = makeBus("First", {100, 0, 0});
    frames(1);
    EXPECT_EQ(cam->followed(), &first->transform());
    EXPECT_NEAR(camObj->transform().position().x, 100.0f, 0.1f);

    auto* second = makeBus("Second", {-100, 0, 0});
    frames(1);
    EXPECT_EQ(cam->followed(), &second->transform()) << "the player vehicle enabled last";
    EXPECT_NEAR(camObj->transform().position().x, -100.0f, 0.1f) << "a new vehicle is taken at once";

    second->object()->SetActive(false);
    frames(1);
    EXPECT_EQ(cam->followed(), &first->transform());
}

}  // namespace
