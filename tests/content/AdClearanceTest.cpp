// Ads never sit on what the player must touch or read: on every screen that shows ads, at a wide,
// a 16:9 and a 4:3 window, the banners on screen, their backdrops and the house ads that stand in
// for them are clear of every button, control, panel and readout the player can reach. The game
// runs from the real content with a quick simulated network; each screen is brought up as the
// player would (or, for panels and readouts that come and go, switched on as they would be).
#include "ads/AdsController.hpp"
#include "app/Game.hpp"
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/OnScreenButton.hpp"
#include "platform/vehicle/OnScreenSteeringWheel.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using tb::SceneObject;
using tb::ScreenRect;
using tb::ads::AdPosition;

struct Piece {
    std::string what;
    ScreenRect rect;
};

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    // A pixel of touching edges is not a clash.
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1.0f && h > 1.0f;
}

std::string describe(const ScreenRect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " + std::to_string(int(r.width)) +
        " x " + std::to_string(int(r.height));
}

// Where a banner of w x h pixels sits on a sw x sh screen.
ScreenRect bannerRect(AdPosition p, float w, float h, int sw, int sh) {
    const float cx = float(sw) / 2 - w / 2, right = float(sw) - w, bottom = float(sh) - h;
    switch (p) {
        case AdPosition::Top: return {cx, 0, w, h};
        case AdPosition::Bottom: return {cx, bottom, w, h};
        case AdPosition::TopLeft: return {0, 0, w, h};
        case AdPosition::TopRight: return {right, 0, w, h};
        case AdPosition::BottomLeft: return {0, bottom, w, h};
        case AdPosition::BottomRight: return {right, bottom, w, h};
        case AdPosition::Center: return {cx, float(sh) / 2 - h / 2, w, h};
    }
    return {};
}

struct AdClearance : ::testing::Test {
    static constexpr float kFrame = 1.0f / 60.0f;
    tbtest::TempDir data;
    std::unique_ptr<tb::Game> game;
    int sw = 0, sh = 0;

    tb::Engine& engine() { return game->engine(); }
    void start(int width, int height, bool privacyAccepted = true) {
        sw = width;
        sh = height;
        tb::GameOptions o;
        o.dataDir = data.path;
        o.contentDir = TB_SOURCE_CONTENT;
        o.freshData = true;
        game = std::make_unique<tb::Game>(o);
        // The screen belongs to the game's engine.
        tb::InputFeed::setScreen(sw, sh, 96);
        if (privacyAccepted) game->prefs().SetInt("privacy", 1);
        auto& s = tb::ads::MobileAds::of(engine()).settings();
        s.initDelay = 0.3;
        s.latencyMin = s.latencyMax = 0.1;
        s.fillRate = 1;
        s.interstitialCountdown = 0.5;
        s.rewardedLength = 1;
        s.viewer = tb::ads::NetworkSettings::Viewer::Watch;
        game->start("MainMenu");
    }
    void TearDown() override {
        if (game) game->shutdown();
        game.reset();
    }
    void step(float seconds) {
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) {
            engine().frame(kFrame);
            tb::ads::MobileAds::of(engine()).settle();
        }
    }
    bool until(const std::function<bool()>& ok, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (ok()) return true;
            step(kFrame);
        }
        return ok();
    }
    SceneObject* find(const char* path) {
        SceneObject* o = engine().findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    void tap(const char* path) {
        SceneObject* o = find(path);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->GetComponent<tb::Button>()->tap()) << path;
        step(0.1f);
    }
    void show(const char* path, bool on = true) {
        if (SceneObject* o = find(path)) o->SetActive(on);
        step(kFrame);
    }

    // Every ad on screen now: banners, their backdrops, house ads.
    std::vector<Piece> ads() {
        std::vector<Piece> out;
        for (const auto& b : tb::ads::MobileAds::of(engine()).banners())
            if (b->onScreen())
                out.push_back({b->size() == tb::ads::AdSize::Banner() ? "the banner" : "the native banner",
                               bannerRect(b->position(), b->GetWidthInPixels(), b->GetHeightInPixels(), sw, sh)});
        AdsController* c = AdsController::Instance();
        if (!c) return out;
        ScreenRect r;
        if (c->showBannerAdBG && c->backdropRect(c->_BannerPostions, c->width, c->height, sw, sh, r))
            out.push_back({"the banner's backdrop", r});
        if (c->showNativeAdBG &&
            c->backdropRect(c->_NativeBannerPostions, c->Native_width, c->Native_height, sw, sh, r))
            out.push_back({"the native banner's backdrop", r});
        for (SceneObject* house : {c->_CPBannerAd, c->_CPNativeAd})
            if (house && house->activeInHierarchy())
                out.push_back({house->path(), house->GetComponent<tb::RectTransform>()->screenRect()});
        return out;
    }

    // What the player can touch or read: on the game's canvases, everything drawn above the
    // topmost screen-filling panel that takes taps (a panel's shade, the mission panel), with a
    // picture, a text, a button or a driving control.
    std::vector<Piece> playerPieces() {
        std::vector<Piece> out;
        for (tb::Canvas* canvas : engine().findObjectsOfType<tb::Canvas>()) {
            SceneObject* root = canvas->object();
            if (root->parent()) continue;  // nested canvases are walked with their root
            bool ads = false;
            for (SceneObject* o = root; o; o = o->parent()) ads |= o->GetComponent<AdsController>() != nullptr;
            if (ads) continue;
            std::vector<Piece> drawn;
            size_t above = 0;  // the first piece drawn above the topmost screen-filling panel
            std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
                if (!o->activeSelf()) return;
                auto* rt = o->GetComponent<tb::RectTransform>();
                if (rt && o != root) {
                    const ScreenRect r = rt->screenRect();
                    const bool fills = r.width >= float(sw) - 1 && r.height >= float(sh) - 1;
                    auto* image = o->GetComponent<tb::Image>();
                    auto* text = o->GetComponent<tb::Text>();
                    const bool control = o->GetComponent<tb::Button>() || o->GetComponent<tb::OnScreenButton>() ||
                        o->GetComponent<tb::OnScreenSteeringWheel>();
                    const bool visible = (image && image->enabled() && image->color.a > 0.05f) ||
                        (text && text->enabled() && !text->text.empty());
                    if (fills && ((image && image->raycastTarget) || o->GetComponent<tb::Button>())) {
                        above = drawn.size();
                    } else if (!fills && (control || visible) && r.width > 0 && r.height > 0) {
                        drawn.push_back({o->path(), r});
                    }
                }
                for (tb::Transform* t : o->transform().children()) walk(t->object());
            };
            walk(root);
            out.insert(out.end(), drawn.begin() + long(above), drawn.end());
        }
        return out;
    }

    // The screen now: `expectAds` ads on it, none of them on anything of the player's.
    void check(const std::string& screen, size_t expectAds = 1) {
        SCOPED_TRACE(screen + " at " + std::to_string(sw) + " x " + std::to_string(sh));
        const std::vector<Piece> shown = ads();
        EXPECT_GE(shown.size(), expectAds) << "the ads this screen shows are up";
        const std::vector<Piece> pieces = playerPieces();
        EXPECT_FALSE(pieces.empty());
        for (const Piece& ad : shown)
            for (const Piece& p : pieces)
                EXPECT_FALSE(overlaps(ad.rect, p.rect))
                    << ad.what << " " << describe(ad.rect) << " covers " << p.what << " " << describe(p.rect);
    }
};

struct Size {
    int width, height;
};
const Size kSizes[] = {{1280, 720}, {1024, 768}, {2400, 1080}};

TEST_F(AdClearance, TheMenuScreensLeaveTheBannerItsStrip) {
    for (const Size& size : kSizes) {
        start(size.width, size.height, false);
        ASSERT_TRUE(until([] { return AdsController::Instance() && AdsController::Instance()->showBannerAdBG; }, 6));
        step(0.5f);
        check("the privacy notice", 2);
        tap("Canvas/Privacy/Card/Accept");
        step(0.5f);
        check("the home screen", 2);
        tap("Canvas/BottomBar/NextButton");
        check("the mode list", 2);
        tap("Canvas/ModeScreen/ModeList/Parking");
        check("the level list", 2);
        tap("Canvas/BackButton");
        tap("Canvas/Home/GarageButton");
        step(0.5f);
        check("the garage", 2);
        TearDown();
    }
}

TEST_F(AdClearance, TheDrivingSceneKeepsItsControlsPanelsAndReadoutsClearOfEveryAd) {
    for (const Size& size : kSizes) {
        start(size.width, size.height);
        game->prefs().SetInt("MODE_Current", 0);
        game->prefs().SetInt("LVL_Current", 0);
        ASSERT_TRUE(until([] { return AdsController::Instance() && AdsController::Instance()->showBannerAdBG; }, 6));
        engine().loadScene("1");
        step(0.5f);
        check("the mission panel", 2);
        tap("Canvas/MissionPanel/Card/TapButton");
        // The start lights, then the bus is the player's.
        ASSERT_TRUE(until([&] { return find("Canvas/Signals")->activeInHierarchy(); }, 5));
        check("the start lights", 2);
        ASSERT_TRUE(until([&] { return engine().findObjectOfType<tb::CarController>()->canControl; }, 20));
        step(0.5f);
        // Everything the HUD can show while driving: the turn hint with its distances, both
        // control schemes, the first-run controls line.
        show("Canvas/Directions/Box");
        show("Canvas/Directions/Box/Right");
        show("Canvas/Directions/Distance");
        if (SceneObject* total = find("Canvas/Directions/Total")) total->GetComponent<tb::Text>()->text = "1.2 km";
        check("driving with touch buttons", 2);
        show("Canvas/GameplayUI/ArrowButton/Marker", false);
        show("Canvas/GameplayUI/SteeringButton/Marker");
        check("driving with the steering wheel", 2);
        // At the bus stop the door buttons stand in for the driving controls.
        show("Canvas/GameplayUI", false);
        show("Canvas/OpenDoorBTN");
        show("Canvas/HandImg");
        check("the open-doors button", 2);
        show("Canvas/OpenDoorBTN", false);
        show("Canvas/HandImg", false);
        show("Canvas/CloseDoorBTN");
        check("the close-doors button", 2);
        show("Canvas/CloseDoorBTN", false);
        show("Canvas/GameplayUI");
        show("Canvas/Directions/Box", false);

        // The pause panel brings the native banner up and the house banner in the standard one's place.
        tap("Canvas/GameplayUI/PauseButton");
        ASSERT_TRUE(until([&] { return find("Canvas/GamePausePanel")->activeInHierarchy(); }, 8));
        ASSERT_TRUE(until([] { return AdsController::Instance()->showNativeAdBG; }, 3));
        step(0.5f);
        check("the pause panel with the native banner", 3);
        // Where ads cannot run the two house panels stand in for them.
        AdsController* c = AdsController::Instance();
        c->HideBannerNative();
        c->HideBanner();
        c->ShowCPNative(true);
        c->ShowBannerCp(true);
        step(0.2f);
        check("the pause panel with the house ads", 2);
        c->ShowCPNative(false);
        c->ShowBannerCp(false);
        c->ShowBanner();
        step(0.2f);
        tap("Canvas/GamePausePanel/Card/Resume");
        step(0.3f);
        ASSERT_GT(tb::Time::timeScale(), 0.0f);

        // Every other panel of the driving scene opens with the standard banner on screen.
        for (const char* panel :
             {"Canvas/SettingPanel", "Canvas/GameCompletePanel", "Canvas/GameFailPanel", "Canvas/FuelEndedPanel"}) {
            show(panel);
            step(0.2f);
            check(panel, 2);
            show(panel, false);
        }
        TearDown();
    }
}

}  // namespace
