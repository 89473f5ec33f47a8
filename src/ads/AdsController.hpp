#pragma once
// The ad manager: the game's single point of contact with the mobile ads SDK. One instance lives
// at a time and survives every scene load. Before its first frame it decides whether this device
// may show ads (the device gate) and asks the SDK to initialise; once the SDK is ready it preloads
// the standard banner, both interstitial slots, the rewarded video and the native banner, 0.3 s of
// game time apart. It owns the loading overlay that placements switch on while an ad is coming,
// and draws a backdrop behind a visible banner in the immediate-mode GUI pass.
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/ui/Gui.hpp"
#include "platform/ui/ListenerList.hpp"
#include "results/AdsControllerLink.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tb {
class SceneObject;
}

class AdsController : public tb::Component {
    TB_COMPONENT(AdsController)
public:
    using AdPosition = tb::ads::AdPosition;

    // ---- settings (the "AdsController" object template)
    bool TestAD = false;
    std::string BannerID, NativeBannerID, Interstitial1ID, Interstitial2ID, RewardedVideoID;
    AdPosition _BannerPostions = AdPosition::Top;
    AdPosition _NativeBannerPostions = AdPosition::Top;
    tb::SceneObject* _CPBannerAd = nullptr;
    tb::SceneObject* _CPNativeAd = nullptr;
    tb::SceneObject* _LoadingScreen = nullptr;  // required
    tb::SceneObject* _RewardedLoading = nullptr;
    tb::ListenerList OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent,
        OnUserEarnedRewardEvent, OnAdClosedEvent;
    bool SecondaryRewardedHandler = false;
    std::string _API_Level;
    std::vector<std::string> ExculdeDevicesList;            // required, may be empty
    tb::Color tex = tb::Color(0.05f, 0.07f, 0.11f, 0.92f);  // the backdrop's colour
    float heightPadding = 15;
    float widthPadding = 30;

    // ---- run-time state
    std::string DeviceModel;
    bool DeviceInculdeExculde_Flag = true;
    bool isAdmobInitialized = false;
    static constexpr float adRequestDealy = 0.3f;
    std::shared_ptr<tb::ads::BannerView> bannerView, bannerViewNative;
    std::shared_ptr<tb::ads::InterstitialAd> interstitial1, interstitial2;
    std::shared_ptr<tb::ads::RewardedAd> rewardedAd;
    bool showBannerAdBG = false, showNativeAdBG = false;
    float height = 0, width = 0, Native_height = 0, Native_width = 0;

    static constexpr const char* kRewardedLabel = N_("Rewarded Video Loading Please Wait 3 Sec...");
    static constexpr const char* kAdvertLabel = N_("Advertisment Loading ......");

    // ---- the single instance
    // The live ad manager, made from the "AdsController" template when no scene holds one.
    // Null only when the template cannot be loaded (the reason is logged).
    static AdsController* Instance();
    // The live ad manager, or null; never makes one.
    static AdsController* existing();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    void Initialize() {}
    static bool IsInternetAvailable();
    static int getSDKInt();
    bool CheckExculdeDeviceModel();
    void SetUpTestIDs();
    static void HandleInitCompleteAction(tb::ads::MobileAds& sdk, const tb::ads::InitializationStatus& status);
    void PrintStatus(const std::string& message);
    tb::Routine InitializeFullScreenAds();
    void ActiveUnActiveLoadingScreen(bool isActive);
    // The backdrop of a banner of `w` x `h` pixels at `anchor` on a `sw` x `sh` screen; false at
    // the centre, where nothing is drawn.
    bool backdropRect(AdPosition anchor, float w, float h, int sw, int sh, tb::ScreenRect& out) const;

    // ---- banners
    void RequestBanner();
    void RequestBannerNative();
    void ShowBanner();
    void HideBanner();
    void SetBannerPosition(int adPosition);  // a screen anchor, 0 to 6
    void ShowBannerNative();
    void HideBannerNative();
    void ShowBannerCp(bool isActive);
    void ShowCPNative(bool isActive);
    void ShowBlackBG() { showBannerAdBG = true; }
    void HideBlackBG() { showBannerAdBG = false; }
    void ShowNativeBG() { showNativeAdBG = true; }
    void HideNativeBG() { showNativeAdBG = false; }
    void GetBannerHeightWidth();
    void GetNativeHeightWidth();

    // ---- interstitials and the rewarded video
    void RequestInterstitial1();
    void RequestInterstitial2();
    void ShowInterstitial1();
    void ShowInterstitial2();
    void RequestRewardBasedVideo();
    void ShowRewaredVideo();
    bool IsRewaredVideo();
    bool isRewaredVideo();
    void WatchVideoFunc(tb::ListenerList uevent);
    tb::Routine ShowRewardsVideo(tb::ListenerList uevent);
    void ShowWatchVideoAD(std::string ADNetwork);
    tb::Routine WatchVideo(std::string ADNetwork);
    static tb::ads::AdRequest request() { return {}; }

    tb::ads::MobileAds& sdk();
    bool adsCanRun() const;  // initialised and the gate open

private:
    void requestInterstitial(std::shared_ptr<tb::ads::InterstitialAd>& slot, const std::string& unit,
                             void (AdsController::*again)());
    void showInterstitial(std::shared_ptr<tb::ads::InterstitialAd>& slot, void (AdsController::*again)());
    void postToMain(void (AdsController::*op)());
    void requestBannerSlot(bool native);
    static inline tb::PerEngine<AdsController*> _instance;
    bool preloadStarted_ = false;
    bool rewardOwed_ = false;  // a rewarded video is on screen and has not paid yet
    int rewardedSequences_ = 0;
    int scenesSeen_ = -1;
    bool overlayWasOn_ = false;  // at the last frame's Update
    std::unique_ptr<tb::Texture2D> backdrop_;
    std::unique_ptr<AdsControllerLink> link_;  // what the HUD and the result panels reach
};
