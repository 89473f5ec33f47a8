#pragma once
// The small components that put the ad manager to work at fixed points of the game.
#include "ads/HouseAdData.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/ui/ListenerList.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tb {
class Button;
class Image;
class SceneObject;
}  // namespace tb

// Makes sure the ad manager exists from the moment its object is created.
class InitializeAds : public tb::Component {
    TB_COMPONENT(InitializeAds)
public:
    void Awake() override;
};

// Shows the native banner in a bottom corner while its panel is open.
class NativeBanner : public tb::Component {
    TB_COMPONENT(NativeBanner)
public:
    bool bottomright = false;
    void OnEnable() override;
    void OnDisable() override;
};

// Locks the panel's buttons, then after `waittime` seconds shows interstitial slot 2 inside the
// loading overlay, then unlocks them.
class InterstitalAdsLevelWin : public tb::Component {
    TB_COMPONENT(InterstitalAdsLevelWin)
public:
    float waittime = 3;
    std::vector<tb::Button*> btns;
    tb::ListenerList nativeadsload;

    void OnEnable() override;
    void OnDisable() override;
    void CompletAdsWin();
    void ButtonsIntreactableFalseorTrue(bool isActive);
    tb::Routine ShowcompleteAdsAfterLevelWin();

private:
    bool running_ = false;
    bool overlayOn_ = false;
};

// Shows interstitial slot 2 when its panel opens, with game time running behind it.
class pasue_CompleteAds : public tb::Component {
    TB_COMPONENT(pasue_CompleteAds)
public:
    tb::SceneObject* Loading = nullptr;  // required
    float Temp_timeScale = 0;

    void OnEnable() override;
    void OnDisable() override;
    tb::Routine ShowAds();

private:
    bool overlayOn_ = false;
};

// A rewarded-video button: a click plays a video, and `RewadFunction` runs when it is earned.
class WatchVideo : public tb::Component {
    TB_COMPONENT(WatchVideo)
public:
    tb::Button* WatchVideoButton = nullptr;
    tb::ListenerList RewadFunction;
    // When no video can be shown at all (offline, ads off on this device, nothing loaded), give
    // the reward anyway: for rewards a player must not be kept from, like fuel to go on.
    bool rewardWithoutVideo = false;

    // On the object's first activation, so a tap in the very next frame already plays a video.
    void Awake() override;
    void ShowWatchVideo();
};

// The house banner: our own games' pictures in turn, 3 s each.
class BannerCp : public tb::Component {
    TB_COMPONENT(BannerCp)
public:
    std::vector<BannerData> banner;
    tb::Image* cptitle = nullptr;
    tb::Image* Image1 = nullptr;
    tb::Image* Image2 = nullptr;
    tb::Image* Image3 = nullptr;
    int cpcount = 0;

    void OnEnable() override;
    void OnDisable() override;
    tb::Routine Rotate();
    void GameOpenLink();
};

// The house native panel.
class NativeCp : public tb::Component {
    TB_COMPONENT(NativeCp)
public:
    std::vector<NativeData> native;
    tb::Image* ads = nullptr;
    int cpcount = 0;

    void OnEnable() override;
    void OnDisable() override;
    tb::Routine Rotate();
    void GameOpenLink();
};

// The remote analytics: one handler for the process, ready once the SDK's dependency check
// says so.
class RemoteAnalyticsHandler : public tb::Component {
    TB_COMPONENT(RemoteAnalyticsHandler)
public:
    static inline tb::PerEngine<RemoteAnalyticsHandler*> instance;
    bool isRemoteAnalyticsEnabled = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void InitRemoteAnalytics();
    void _SendEvents(std::string _event);

private:
    // Set by the SDK's thread, read on the main thread.
    std::shared_ptr<std::atomic<bool>> ready_ = std::make_shared<std::atomic<bool>>(false);
};

// Analytics events when the level-complete and level-fail panels open.
class CompleteAnalytics : public tb::Component {
    TB_COMPONENT(CompleteAnalytics)
public:
    void OnEnable() override;
};

class FailAnalytics : public tb::Component {
    TB_COMPONENT(FailAnalytics)
public:
    void OnEnable() override;
};
