// The bay is never under the HUD while the bus closes in on it: in every parking level, driven by
// the careful driver in a 1280 x 720 window, from 25 m out until the game takes the bus, no
// point of the bay's painted floor that is on screen lies under an on-screen control or gauge,
// in the chase camera or the top view, with either control scheme's controls.
#include "support/LevelRun.hpp"

#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTree.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/DrivingCamera.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kNear = 25.0f;  // the bus this close to the bay's middle counts as near it

struct Box {
    std::string what;
    tb::ScreenRect rect;
};

// What the HUD draws over the world: every visible picture or text smaller than a panel, and the
// controls of both schemes (only one is shown at a time).
std::vector<Box> hudBoxes(tb::Engine& engine, const tb::UiFrame& frame) {
    std::vector<Box> out;
    auto drawn = [](const tb::SceneObject& o) {
        if (const auto* img = o.GetComponent<tb::Image>(); img && img->enabled() && img->color.a > 0.05f) return true;
        const auto* txt = o.GetComponent<tb::Text>();
        return txt && txt->enabled() && !txt->text.empty();
    };
    auto add = [&](tb::SceneObject& o, const tb::UiPlacement& place) {
        tb::Vec2 c[4];
        place.screenCorners(frame, c);
        tb::Vec2 lo = c[0], hi = c[0];
        for (const auto& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
        const tb::ScreenRect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        if (r.width * r.height > 0.4f * kWidth * kHeight) return;  // a panel over the whole view
        out.push_back({o.path(), r});
    };
    std::vector<tb::UiNode> nodes;
    tb::collectUiNodes(engine, frame, nodes);
    for (const auto& n : nodes)
        if (drawn(*n.object)) add(*n.object, n.place);
    for (const char* scheme : {"Canvas/GameplayUI/ArrowButton/Marker", "Canvas/GameplayUI/SteeringButton/Marker"}) {
        tb::SceneObject* root = engine.findAny(scheme);
        if (!root) continue;
        std::vector<tb::Image*> images;
        root->GetComponentsInChildren(images, true);
        for (tb::Image* img : images) {
            tb::UiPlacement place;
            if (drawn(*img->object()) && tb::placementOf(*img->object(), frame, place)) add(*img->object(), place);
        }
    }
    return out;
}

// Where a world point shows in the window (top-left origin), through a camera at `eye` with the
// renderer's left-handed perspective; none behind the camera.
std::optional<tb::Vec2> onScreen(const tb::Transform& eye, float fov, float nearPlane, tb::Vec3 p) {
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), float(kWidth) / kHeight, nearPlane, 1000.0f);
    const glm::mat4 view =
        glm::inverse(glm::translate(glm::mat4(1.0f), eye.position()) * glm::mat4_cast(eye.rotation()));
    const glm::vec4 clip = proj * view * glm::vec4(p, 1.0f);
    if (clip.w <= 0.01f) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return tb::Vec2((ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight);
}

struct Seen {
    int samples[2] = {0, 0};  // chase, top view
    std::string covered;      // the first time a control covered the bay
};

Seen drive(int level) {
    Seen seen;
    const tb::UiFrame frame = tb::UiFrame::forScreen(kWidth, kHeight);
    tb::SceneObject* probe = nullptr;
    tb::DrivingCamera* topView = nullptr;  // a second driving camera, in the top view, that draws nothing
    auto watch = [&](tb::Engine& engine) {
        tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        LevelManager* set = LevelManager::Instance;
        tb::DrivingCamera* chase = tb::DrivingCamera::current();
        if (!car || !set || !set->CurrentLevel || !chase) return;
        // A scene load takes the probe with the rest of the scene.
        if (!topView || !engine.alive(probe)) {
            probe = engine.createObject("TopViewProbe");
            topView = probe->AddComponent<tb::DrivingCamera>();
            topView->SetTopView();
            return;
        }
        tb::SceneObject* bay = set->CurrentLevel->Parkingpoint;
        tb::SceneObject* floor = bay ? engine.findAny(bay->path() + "/Floor") : nullptr;
        if (!floor || !bay->activeInHierarchy() || !car->canControl) return;
        const tb::Vec3 d = car->transform().position() - bay->transform().position();
        if (std::hypot(d.x, d.z) > kNear) return;
        const auto* lens = chase->object()->GetComponent<tb::Camera>();
        const auto boxes = hudBoxes(engine, frame);
        const tb::Transform* eyes[2] = {&chase->transform(), &topView->transform()};
        for (int mode = 0; mode < 2; ++mode) {
            ++seen.samples[mode];
            for (int i = 0; i <= 4; ++i)
                for (int k = 0; k <= 14; ++k) {
                    const tb::Vec3 p = floor->transform().transformPoint({i / 4.0f - 0.5f, 0.5f, k / 14.0f - 0.5f});
                    const auto s = onScreen(*eyes[mode], lens->fieldOfView, lens->nearClipPlane, p);
                    if (!s || s->x < 0 || s->y < 0 || s->x > kWidth || s->y > kHeight) continue;
                    for (const Box& b : boxes)
                        if (b.rect.contains(*s) && seen.covered.empty())
                            seen.covered = fmt::format(
                                "shows at ({:.0f}, {:.0f}) in the {} under {}, the bus {:.1f} m from the bay", s->x,
                                s->y, mode ? "top view" : "chase camera", b.what, std::hypot(d.x, d.z));
                }
        }
    };
    const tbtest::LevelRunResult run =
        tbtest::runLevel({.mode = tbtest::kParking, .level = level, .driver = "human"}, watch);
    EXPECT_TRUE(run.error.empty()) << run.error;
    return seen;
}

class BayInView : public ::testing::TestWithParam<int> {};

TEST_P(BayInView, NoControlCoversTheBayWhileTheBusClosesInOnIt) {
    const Seen seen = drive(GetParam());
    EXPECT_GT(seen.samples[0], 30) << "the bus came near the bay";
    EXPECT_TRUE(seen.covered.empty()) << "the bay's floor " << seen.covered;
}

INSTANTIATE_TEST_SUITE_P(ParkingLevels, BayInView, ::testing::Range(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("Level{}", info.param); });

}  // namespace
