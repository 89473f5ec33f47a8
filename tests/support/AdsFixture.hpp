#pragma once
// A headless engine with the real "AdsController" template, a quick simulated network and a
// device that the case sets up. Frames are the headless host's 1/60 s; after each one the SDK's
// workers settle, so what falls due arrives in the next frame, as it would on a fast phone.
#include "support/GameSceneFixture.hpp"

#include "ads/AdsController.hpp"
#include "ads/Placements.hpp"
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/analytics/RemoteAnalytics.hpp"
#include "platform/core/Time.hpp"
#include "platform/device/Application.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tbtest {

struct AdsScene : GameScene {
    void SetUp() override {
        GameScene::SetUp();
        std::ifstream in(std::string(TB_SOURCE_CONTENT) + "/templates/AdsController.json");
        std::stringstream text;
        text << in.rdbuf();
        dir.write("templates/AdsController.json", text.str());
        sdk().settings() = quick();
    }
    static tb::ads::NetworkSettings quick() {
        tb::ads::NetworkSettings s;
        s.initDelay = 0.5;
        s.latencyMin = s.latencyMax = 0.2;
        s.fillRate = 1;
        s.interstitialCountdown = 1;
        s.rewardedLength = 2;
        s.viewer = tb::ads::NetworkSettings::Viewer::Watch;
        return s;
    }
    tb::ads::MobileAds& sdk() { return tb::ads::MobileAds::of(*engine); }
    void step(float seconds) {
        const int n = int(std::lround(seconds / kFrame));
        for (int i = 0; i < n; ++i) {
            engine->frame(kFrame);
            sdk().settle();
        }
    }
    // A scene with only an empty object, and the ad manager made from the template.
    AdsController* startWithAds() {
        scene("Empty", R"([{"name": "Thing"}])");
        start("Empty");
        AdsController* ads = AdsController::Instance();
        EXPECT_NE(ads, nullptr);
        return ads;
    }
    // Up to the end of the preload: every slot loaded.
    AdsController* readyAds() {
        AdsController* ads = startWithAds();
        step(0.6f + 1.8f + 0.5f);
        EXPECT_TRUE(ads->isAdmobInitialized);
        return ads;
    }
};

}  // namespace tbtest
