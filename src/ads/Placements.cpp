/*
 * Ties scene objects to the ad manager and to analytics through their enable, disable and button
 * events. Timed work runs in coroutines, and where such a run switches on a loading overlay,
 * OnDisable switches it off again if the panel closes early. Some components look the manager up
 * with existing() and do without it when it is null, while others call Instance(), which can
 * create it. The house ads cycle through their own lists, and the remote analytics handler passes
 * one flag from the SDK's thread to the main one.
 */
#include "ads/Placements.hpp"

#include "ads/AdsController.hpp"
#include "ads/HouseAdDataCodec.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/analytics/RemoteAnalytics.hpp"
#include "platform/core/Time.hpp"
#include "platform/device/Application.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ListenerListCodec.hpp"

using namespace tb;

TB_REGISTER_TYPE(InitializeAds) {}
TB_REGISTER_TYPE(NativeBanner) { TB_FIELD(bottomright); }
TB_REGISTER_TYPE(InterstitalAdsLevelWin) {
    TB_FIELD(waittime);
    TB_FIELD(btns);
    TB_FIELD(nativeadsload);
    TB_OP(CompletAdsWin);
    TB_OP(ButtonsIntreactableFalseorTrue);
}
TB_REGISTER_TYPE(pasue_CompleteAds) {
    TB_FIELD(Loading);
    TB_FIELD(Temp_timeScale);
}
TB_REGISTER_TYPE(WatchVideo) {
    TB_FIELD(WatchVideoButton);
    TB_FIELD(RewadFunction);
    TB_FIELD(rewardWithoutVideo);
    TB_OP(ShowWatchVideo);
}
TB_REGISTER_TYPE(BannerCp) {
    TB_FIELD(banner);
    TB_FIELD(cptitle);
    TB_FIELD(Image1);
    TB_FIELD(Image2);
    TB_FIELD(Image3);
    TB_FIELD(cpcount);
    TB_OP(GameOpenLink);
}
TB_REGISTER_TYPE(NativeCp) {
    TB_FIELD(native);
    TB_FIELD(ads);
    TB_FIELD(cpcount);
    TB_OP(GameOpenLink);
}
TB_REGISTER_TYPE(RemoteAnalyticsHandler) {
    TB_FIELD(isRemoteAnalyticsEnabled);
    TB_OP(InitRemoteAnalytics);
    TB_OP(_SendEvents);
}
TB_REGISTER_TYPE(CompleteAnalytics) {}
TB_REGISTER_TYPE(FailAnalytics) {}

// ---- InitializeAds

void InitializeAds::Awake() {
    // Initialize() has an empty body; the call to Instance() is what brings the manager into
    // being.
    if (AdsController* ads = AdsController::Instance()) ads->Initialize();
}

// ---- NativeBanner

void NativeBanner::OnEnable() {
    AdsController* ads = AdsController::existing();
    if (!ads || !AdsController::IsInternetAvailable()) return;
    // The corner is set first because ShowBannerNative may create the banner at once, and creation
    // reads this setting.
    ads->_NativeBannerPostions =
        bottomright ? AdsController::AdPosition::BottomRight : AdsController::AdPosition::BottomLeft;
    ads->ShowBannerNative();
}

void NativeBanner::OnDisable() {
    if (AdsController* ads = AdsController::existing()) ads->HideBannerNative();
}

// ---- InterstitalAdsLevelWin

void InterstitalAdsLevelWin::OnEnable() { CompletAdsWin(); }

void InterstitalAdsLevelWin::CompletAdsWin() { StartCoroutine(ShowcompleteAdsAfterLevelWin()); }

void InterstitalAdsLevelWin::ButtonsIntreactableFalseorTrue(bool isActive) {
    for (Button* b : btns)
        if (b) b->SetInteractable(isActive);
}

// With a waittime of 1, the overlay appears at 1 s, the interstitial is asked for at 3 s, and the
// overlay goes and the buttons return at 5 s. Offline or without a manager, the buttons return
// after 1 s.
Routine InterstitalAdsLevelWin::ShowcompleteAdsAfterLevelWin() {
    running_ = true;
    ButtonsIntreactableFalseorTrue(false);
    co_await WaitForSecondsRealtime{waittime};
    AdsController* ads = AdsController::existing();
    if (ads && AdsController::IsInternetAvailable()) {
        if (ads->_LoadingScreen) ads->_LoadingScreen->SetActive(true);
        overlayOn_ = true;
        co_await WaitForSecondsRealtime{2};
        // The manager is looked up anew after each wait, since it may have been destroyed
        // meanwhile.
        if (AdsController* live = AdsController::existing()) live->ShowInterstitial2();
        co_await WaitForSecondsRealtime{2};
        if (AdsController* live = AdsController::existing(); live && live->_LoadingScreen)
            live->_LoadingScreen->SetActive(false);
        overlayOn_ = false;
    }
    ButtonsIntreactableFalseorTrue(true);
    running_ = false;
    // Runs whether or not an ad was shown, and after the buttons are unlocked.
    if (!nativeadsload.empty()) nativeadsload.invoke();
}

void InterstitalAdsLevelWin::OnDisable() {
    // A panel closed halfway through would leave its buttons locked and the ad manager's overlay
    // over every later scene.
    if (!running_) return;
    running_ = false;
    ButtonsIntreactableFalseorTrue(true);
    if (overlayOn_) {
        overlayOn_ = false;
        if (AdsController* ads = AdsController::existing(); ads && ads->_LoadingScreen)
            ads->_LoadingScreen->SetActive(false);
    }
}

// ---- pasue_CompleteAds

void pasue_CompleteAds::OnEnable() {
    log("ads");
    StartCoroutine(ShowAds());
}

// The first wait uses real time, so it passes even at time scale 0. The scale is saved only after
// it, so a pause set while the panel opens is what gets restored.
Routine pasue_CompleteAds::ShowAds() {
    co_await WaitForSecondsRealtime{0.2f};
    Temp_timeScale = Time::timeScale();
    // The waits below count game time and would never end at scale 0. A paused game thus runs at
    // scale 1 for 2.5 s and then returns to 0.
    Time::setTimeScale(1);
    if (Loading) Loading->SetActive(true);
    overlayOn_ = true;
    co_await WaitForSeconds{1};
    if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial2();
    co_await WaitForSeconds{1.5f};
    if (Loading) Loading->SetActive(false);
    overlayOn_ = false;
    Time::setTimeScale(Temp_timeScale);
}

void pasue_CompleteAds::OnDisable() {
    // Closed halfway: the overlay must not stay over the game. The time scale is left to
    // whoever closed the panel (resuming sets it).
    if (overlayOn_ && Loading) Loading->SetActive(false);
    overlayOn_ = false;
}

// ---- WatchVideo

void WatchVideo::Awake() {
    if (!WatchVideoButton) WatchVideoButton = object()->GetComponent<Button>();
    if (!WatchVideoButton) {
        logf("WatchVideo on {}: no button to watch", object()->path());
        return;
    }
    WatchVideoButton->addAction([this] { ShowWatchVideo(); }, "WatchVideo");
}

void WatchVideo::ShowWatchVideo() {
    AdsController* ads = AdsController::Instance();
    // The gate is tested separately because isRewaredVideo ignores it, while ShowRewaredVideo
    // would refuse after the overlay's wait and pay nothing. Without the rewardWithoutVideo
    // setting, a missing video ends quietly in ShowRewardsVideo.
    if (rewardWithoutVideo && (!ads || !ads->adsCanRun() || !ads->isRewaredVideo())) {
        log("WatchVideo: no video can be shown; the reward is given directly");
        RewadFunction.invoke();
        return;
    }
    if (ads) ads->WatchVideoFunc(RewadFunction);
}

// ---- house ads

void BannerCp::OnEnable() {
    cpcount = 0;
    if (AdsController* ads = AdsController::existing()) ads->HideBanner();
    StartCoroutine(Rotate());
}

// Without this, enabling the panel again could leave two rotations advancing the same counter.
void BannerCp::OnDisable() { StopAllCoroutines(); }

Routine BannerCp::Rotate() {
    // The loop indexes the list without a further check for emptiness, so an empty one must end
    // here.
    if (banner.empty()) {
        logf("BannerCp on {}: no house banners to show", object()->path());
        co_return;
    }
    for (;;) {
        // The counter is a registered field and may change during the wait, so it is checked again
        // before use.
        if (cpcount < 0 || cpcount >= int(banner.size())) cpcount = 0;
        const BannerData& e = banner[size_t(cpcount)];
        if (cptitle) cptitle->SetSprite(e.gamebg);
        if (Image1) Image1->SetSprite(e.Image1);
        if (Image2) Image2->SetSprite(e.Image2);
        if (Image3) Image3->SetSprite(e.Image3);
        // The counter moves on only after the wait, so GameOpenLink opens the game now pictured.
        // Three records show as 0, 1, 2, 0, for 3 s each.
        co_await WaitForSecondsRealtime{3};
        ++cpcount;
        if (cpcount > int(banner.size()) - 1) cpcount = 0;
    }
}

void BannerCp::GameOpenLink() {
    if (cpcount < 0 || cpcount >= int(banner.size())) return;
    Application::OpenURL(storeDetailsUrl(banner[size_t(cpcount)].gamelink));
}

void NativeCp::OnEnable() {
    cpcount = 0;
    StartCoroutine(Rotate());
}

void NativeCp::OnDisable() { StopAllCoroutines(); }

Routine NativeCp::Rotate() {
    if (native.empty()) {
        logf("NativeCp on {}: no house panels to show", object()->path());
        co_return;
    }
    for (;;) {
        if (cpcount < 0 || cpcount >= int(native.size())) cpcount = 0;
        // Without an image the counter still advances, so GameOpenLink keeps following the
        // rotation.
        if (ads) ads->SetSprite(native[size_t(cpcount)].ads_sprite);
        co_await WaitForSecondsRealtime{3};
        ++cpcount;
        if (cpcount > int(native.size()) - 1) cpcount = 0;
    }
}

void NativeCp::GameOpenLink() {
    if (cpcount < 0 || cpcount >= int(native.size())) return;
    Application::OpenURL(storeDetailsUrl(native[size_t(cpcount)].gamelink));
}

// ---- RemoteAnalyticsHandler

void RemoteAnalyticsHandler::Awake() {
    // The first live handler wins, and a later one destroys its own object. The alive test lets a
    // newcomer take over when the stored pointer refers to an object already destroyed.
    if (instance && instance != this && object()->engine().alive(instance->object())) {
        object()->engine().destroy(object());
        setEnabled(false);
        return;
    }
    instance = this;
    object()->engine().keepAcrossLoads(object());
}

void RemoteAnalyticsHandler::OnDestroy() {
    // Only the holder clears the pointer, so the end of a duplicate leaves the real handler
    // registered.
    if (instance == this) instance = nullptr;
}

void RemoteAnalyticsHandler::Start() {
    if (instance == this) InitRemoteAnalytics();
}

void RemoteAnalyticsHandler::InitRemoteAnalytics() {
    // An offline start leaves the ready flag unset until this is called again with a connection.
    if (!AdsController::IsInternetAvailable()) return;
    // Completes on the SDK's thread; only the flag crosses back.
    RemoteAnalytics::CheckAndFixDependenciesAsync([ready = ready_](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            RemoteAnalytics::DefaultInstance();
            RemoteAnalytics::SetAnalyticsCollectionEnabled(true);
            // Stored last, so whoever sees the flag finds collection already enabled. The callback
            // holds the flag and not the component, which may be gone by then.
            ready->store(true);
        } else {
            log("Could not resolve all remote analytics dependencies: " + toString(status));
        }
    });
}

void RemoteAnalyticsHandler::Update() {
    if (!isRemoteAnalyticsEnabled && ready_->load()) isRemoteAnalyticsEnabled = true;
}

void RemoteAnalyticsHandler::_SendEvents(std::string _event) {
    // Repeats the check from Update, so an event sent before this frame's Update is not lost.
    // Events sent before the SDK is ready are dropped, not queued.
    if (!isRemoteAnalyticsEnabled && ready_->load()) isRemoteAnalyticsEnabled = true;
    if (isRemoteAnalyticsEnabled) RemoteAnalytics::LogEvent(_event);
}

// ---- level analytics

namespace {
void levelEvent(const char* parking, const char* pickNdrop) {
    const int mode = Playerprefz::getCurrentMode();
    const std::string level = std::to_string(Playerprefz::getCurrentLevel());
    // The level number follows the text directly: level 5 in mode 0 gives "CompleteLevel
    // Parking5". Modes other than 0 and 2 send nothing.
    if (mode == 0) EngineAnalytics::CustomEvent(parking + level);
    else if (mode == 2) EngineAnalytics::CustomEvent(pickNdrop + level);
}
}  // namespace

void CompleteAnalytics::OnEnable() { levelEvent("CompleteLevel Parking", "CompleteLevel Pick&Drop"); }
void FailAnalytics::OnEnable() { levelEvent("Fail_Level Parking", "Fail_Level Pick&Drop"); }
