#include "ads/AdsController.hpp"

#include "platform/device/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/ListenerListCodec.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;
using tb::ads::AdPosition;

TB_REGISTER_TYPE(AdsController) {
    t.field("TestAD", &AdsController::TestAD);
    t.field("BannerID", &AdsController::BannerID);
    t.field("NativeBannerID", &AdsController::NativeBannerID);
    t.field("Interstitial1ID", &AdsController::Interstitial1ID);
    t.field("Interstitial2ID", &AdsController::Interstitial2ID);
    t.field("RewardedVideoID", &AdsController::RewardedVideoID);
    t.field("_BannerPostions", &AdsController::_BannerPostions);
    t.field("_NativeBannerPostions", &AdsController::_NativeBannerPostions);
    t.field("_CPBannerAd", &AdsController::_CPBannerAd);
    t.field("_CPNativeAd", &AdsController::_CPNativeAd);
    t.field("_LoadingScreen", &AdsController::_LoadingScreen);
    t.field("_RewardedLoading", &AdsController::_RewardedLoading);
    t.field("OnAdLoadedEvent", &AdsController::OnAdLoadedEvent);
    t.field("OnAdFailedToLoadEvent", &AdsController::OnAdFailedToLoadEvent);
    t.field("OnAdOpeningEvent", &AdsController::OnAdOpeningEvent);
    t.field("OnAdFailedToShowEvent", &AdsController::OnAdFailedToShowEvent);
    t.field("OnUserEarnedRewardEvent", &AdsController::OnUserEarnedRewardEvent);
    t.field("OnAdClosedEvent", &AdsController::OnAdClosedEvent);
    t.field("SecondaryRewardedHandler", &AdsController::SecondaryRewardedHandler);
    t.field("_API_Level", &AdsController::_API_Level);
    t.field("ExculdeDevicesList", &AdsController::ExculdeDevicesList);
    t.field("tex", &AdsController::tex);
    t.field("heightPadding", &AdsController::heightPadding);
    t.field("widthPadding", &AdsController::widthPadding);
    t.field("DeviceModel", &AdsController::DeviceModel);
    t.field("DeviceInculdeExculde_Flag", &AdsController::DeviceInculdeExculde_Flag);
    t.field("isAdmobInitialized", &AdsController::isAdmobInitialized);
    t.field("showBannerAdBG", &AdsController::showBannerAdBG);
    t.field("showNativeAdBG", &AdsController::showNativeAdBG);
    t.field("height", &AdsController::height);
    t.field("width", &AdsController::width);
    t.field("Native_height", &AdsController::Native_height);
    t.field("Native_width", &AdsController::Native_width);
    t.op("Initialize", &AdsController::Initialize);
    t.op("SetUpTestIDs", &AdsController::SetUpTestIDs);
    t.op("PrintStatus", &AdsController::PrintStatus);
    t.op("ActiveUnActiveLoadingScreen", &AdsController::ActiveUnActiveLoadingScreen);
    t.op("RequestBanner", &AdsController::RequestBanner);
    t.op("RequestBannerNative", &AdsController::RequestBannerNative);
    t.op("ShowBanner", &AdsController::ShowBanner);
    t.op("HideBanner", &AdsController::HideBanner);
    t.op("SetBannerPosition", &AdsController::SetBannerPosition);
    t.op("ShowBannerNative", &AdsController::ShowBannerNative);
    t.op("HideBannerNative", &AdsController::HideBannerNative);
    t.op("ShowBannerCp", &AdsController::ShowBannerCp);
    t.op("ShowCPNative", &AdsController::ShowCPNative);
    t.op("ShowBlackBG", &AdsController::ShowBlackBG);
    t.op("HideBlackBG", &AdsController::HideBlackBG);
    t.op("ShowNativeBG", &AdsController::ShowNativeBG);
    t.op("HideNativeBG", &AdsController::HideNativeBG);
    t.op("GetBannerHeightWidth", &AdsController::GetBannerHeightWidth);
    t.op("GetNativeHeightWidth", &AdsController::GetNativeHeightWidth);
    t.op("RequestInterstitial1", &AdsController::RequestInterstitial1);
    t.op("RequestInterstitial2", &AdsController::RequestInterstitial2);
    t.op("ShowInterstitial1", &AdsController::ShowInterstitial1);
    t.op("ShowInterstitial2", &AdsController::ShowInterstitial2);
    t.op("RequestRewardBasedVideo", &AdsController::RequestRewardBasedVideo);
    t.op("ShowRewaredVideo", &AdsController::ShowRewaredVideo);
    t.op("ShowWatchVideoAD", &AdsController::ShowWatchVideoAD);
}

// ---- the single instance

AdsController* AdsController::existing() {
    Engine* e = Engine::current();
    if (_instance && (!e || !e->alive(_instance->gameObject()) || _instance->destroyPending())) _instance = nullptr;
    return _instance;
}

AdsController* AdsController::Instance() {
    if (AdsController* live = existing()) return live;
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (auto* found = e->findObjectOfType<AdsController>()) {
        _instance = found;
        return _instance;
    }
    ContentLibrary* lib = ContentLibrary::current();
    if (!lib) {
        log("AdsController: no content library to make the ad manager from");
        return nullptr;
    }
    std::string err;
    auto tmpl = lib->findTemplate("AdsController", err);
    if (!tmpl) {
        logf("AdsController: the ad manager cannot be made: {}", err);
        return nullptr;
    }
    // The copy's Awake records it.
    SceneObject* made = tb::Instantiate(tmpl);
    if (!made || !made->GetComponent<AdsController>()) {
        logf("AdsController: {}: the template holds no AdsController on its root", tmpl->file);
        if (made) e->destroy(made);
        return nullptr;
    }
    if (!_instance) _instance = made->GetComponent<AdsController>();
    return _instance;
}

namespace {
struct Link final : AdsControllerLink {
    AdsController* ads;
    explicit Link(AdsController* a) : ads(a) {}
    SceneObject* _LoadingScreen() override { return ads->_LoadingScreen; }
    void ShowInterstitial2() override { ads->ShowInterstitial2(); }
    bool SecondaryRewardedHandler() const override { return ads->SecondaryRewardedHandler; }
    int getSDKInt() override { return AdsController::getSDKInt(); }
};
}  // namespace

void AdsController::Awake() {
    if (AdsController* live = existing(); live && live != this) {
        // A later ad manager gives way at once and never starts.
        gameObject()->engine().destroy(gameObject());
        setEnabled(false);
        return;
    }
    _instance = this;
    gameObject()->engine().dontDestroyOnLoad(gameObject());
    link_ = std::make_unique<Link>(this);
    AdsControllerLink::Instance = link_.get();
    scenesSeen_ = gameObject()->engine().scenesBuilt();
}

void AdsController::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    if (link_ && AdsControllerLink::Instance == link_.get()) AdsControllerLink::Instance = nullptr;
}

ads::MobileAds& AdsController::sdk() { return ads::MobileAds::of(gameObject()->engine()); }

bool AdsController::adsCanRun() const { return isAdmobInitialized && DeviceInculdeExculde_Flag; }

// ---- start-up

void AdsController::Start() {
    if (_instance != this) return;
    if (TestAD) {
        SetUpTestIDs();
    } else {
        // A failed read ends start-up here: the gate stays open and the SDK is never asked.
        _API_Level = std::to_string(getSDKInt());
    }
    DeviceModel = DeviceInfo::deviceModel();
    DeviceInculdeExculde_Flag = !CheckExculdeDeviceModel();
    ads::MobileAds& net = sdk();
    net.Initialize([&net](const ads::InitializationStatus& status) { HandleInitCompleteAction(net, status); });
}

bool AdsController::IsInternetAvailable() {
    const auto r = DeviceInfo::internetReachability();
    return r == NetworkReachability::ReachableViaCarrierDataNetwork || r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

int AdsController::getSDKInt() { return AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"); }

bool AdsController::CheckExculdeDeviceModel() {
    for (const std::string& entry : ExculdeDevicesList)
        if (DeviceModel == entry && _API_Level == "27") return true;
    return _API_Level == "27" && DeviceInfo::systemMemorySize() < 600;
}

void AdsController::SetUpTestIDs() {
    BannerID = ads::kTestBannerUnit;
    NativeBannerID = ads::kTestBannerUnit;
    Interstitial1ID = ads::kTestInterstitialUnit;
    Interstitial2ID = ads::kTestInterstitialUnit;
    RewardedVideoID = ads::kTestRewardedUnit;
}

void AdsController::HandleInitCompleteAction(ads::MobileAds& net, const ads::InitializationStatus&) {
    // On an SDK thread: one log line, the rest on the main thread.
    log("Initialization complete.");
    net.ExecuteInUpdate([] {
        AdsController* self = existing();
        if (!self) return;
        self->PrintStatus("Initialization complete.");
        self->isAdmobInitialized = true;
        if (!self->preloadStarted_) {
            self->preloadStarted_ = true;
            self->StartCoroutine(self->InitializeFullScreenAds());
        }
    });
}

void AdsController::PrintStatus(const std::string& message) { log(message); }

Routine AdsController::InitializeFullScreenAds() {
    co_await WaitForSeconds{adRequestDealy};
    RequestBanner();
    co_await WaitForSeconds{adRequestDealy};
    RequestInterstitial1();
    co_await WaitForSeconds{adRequestDealy};
    RequestInterstitial2();
    co_await WaitForSeconds{adRequestDealy};
    RequestRewardBasedVideo();
    co_await WaitForSeconds{adRequestDealy};
    RequestBannerNative();
    HideBannerNative();
    co_await WaitForSeconds{adRequestDealy};
}

void AdsController::ActiveUnActiveLoadingScreen(bool isActive) {
    if (!_LoadingScreen) return;
    _LoadingScreen->SetActive(isActive);
    const auto& kids = _LoadingScreen->transform().children();
    if (kids.empty()) return;
    if (auto* label = kids.front()->gameObject()->GetComponent<Text>()) label->setText(isActive ? kRewardedLabel : kAdvertLabel);
}

void AdsController::Update() {
    // An overlay that a scene's own sequence switched on and then left behind (the scene ended
    // before its sequence did) would cover the next scene and take its input: a new scene starts
    // without it. One switched on after the new scene began is the new scene's own.
    const int built = gameObject()->engine().scenesBuilt();
    if (built != scenesSeen_) {
        scenesSeen_ = built;
        if (overlayWasOn_ && rewardedSequences_ == 0 && _LoadingScreen && _LoadingScreen->activeSelf()) {
            log("AdsController: a scene began under the ad loading overlay; the overlay is taken away");
            _LoadingScreen->SetActive(false);
        }
    }
    overlayWasOn_ = _LoadingScreen && _LoadingScreen->activeSelf();
}

// ---- backdrops

bool AdsController::backdropRect(AdPosition anchor, float w, float h, int sw, int sh, ScreenRect& out) const {
    const float W = widthPadding, H = heightPadding;
    const float half = float(sw / 2);
    float x = 0, y = 0;
    switch (anchor) {
        case AdPosition::Top: x = half - w / 2 - W / 2; y = 0; break;
        case AdPosition::Bottom: x = half - w / 2 - W / 2; y = float(sh) - h - H; break;
        case AdPosition::TopLeft: x = 0; y = 0; break;
        case AdPosition::TopRight: x = float(sw) - w - W; y = 0; break;
        case AdPosition::BottomLeft: x = 0; y = float(sh) - h - H; break;
        case AdPosition::BottomRight: x = float(sw) - w - W; y = float(sh) - h - H; break;
        case AdPosition::Center: return false;
    }
    out = ScreenRect{x, y, w + W, h + H};
    return true;
}

void AdsController::OnGUI() {
    if (!showBannerAdBG && !showNativeAdBG) return;
    if (!backdrop_) {
        backdrop_ = std::make_unique<Texture2D>(1, 1, tex);
        backdrop_->Apply();
    }
    ScreenRect r;
    if (showBannerAdBG && backdropRect(_BannerPostions, width, height, Screen::width(), Screen::height(), r))
        GUI::DrawTexture(r, *backdrop_);
    if (showNativeAdBG && backdropRect(_NativeBannerPostions, Native_width, Native_height, Screen::width(), Screen::height(), r))
        GUI::DrawTexture(r, *backdrop_);
}

// ---- the main-thread queue

void AdsController::postToMain(void (AdsController::*op)()) {
    // Runs on whichever ad manager is live by then.
    sdk().ExecuteInUpdate([op] {
        if (AdsController* self = existing()) (self->*op)();
    });
}
