/*
 * Keeps one ad manager alive across scenes, starts the ad SDK, preloads the ads one after another
 * and draws the boxes behind banners. Awake claims the shared instance and publishes a link to it;
 * Start then settles whether the device may show ads and begins SDK initialisation. The SDK's
 * answer is passed to the main thread, where it opens the other half of the gate and starts the
 * preload. Work queued for later looks the manager up again through existing() instead of holding
 * a pointer, since the manager may be gone by then.
 */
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
    TB_FIELD(TestAD);
    TB_FIELD(BannerID);
    TB_FIELD(NativeBannerID);
    TB_FIELD(Interstitial1ID);
    TB_FIELD(Interstitial2ID);
    TB_FIELD(RewardedVideoID);
    TB_FIELD(_BannerPostions);
    TB_FIELD(_NativeBannerPostions);
    TB_FIELD(_CPBannerAd);
    TB_FIELD(_CPNativeAd);
    TB_FIELD(_LoadingScreen);
    TB_FIELD(_RewardedLoading);
    TB_FIELD(OnAdLoadedEvent);
    TB_FIELD(OnAdFailedToLoadEvent);
    TB_FIELD(OnAdOpeningEvent);
    TB_FIELD(OnAdFailedToShowEvent);
    TB_FIELD(OnUserEarnedRewardEvent);
    TB_FIELD(OnAdClosedEvent);
    TB_FIELD(SecondaryRewardedHandler);
    TB_FIELD(_API_Level);
    TB_FIELD(ExculdeDevicesList);
    TB_FIELD(tex);
    TB_FIELD(heightPadding);
    TB_FIELD(widthPadding);
    TB_FIELD(DeviceModel);
    TB_FIELD(DeviceInculdeExculde_Flag);
    TB_FIELD(isAdmobInitialized);
    TB_FIELD(showBannerAdBG);
    TB_FIELD(showNativeAdBG);
    TB_FIELD(height);
    TB_FIELD(width);
    TB_FIELD(Native_height);
    TB_FIELD(Native_width);
    TB_OP(Initialize);
    TB_OP(SetUpTestIDs);
    TB_OP(PrintStatus);
    TB_OP(ActiveUnActiveLoadingScreen);
    TB_OP(RequestBanner);
    TB_OP(RequestBannerNative);
    TB_OP(ShowBanner);
    TB_OP(HideBanner);
    TB_OP(SetBannerPosition);
    TB_OP(ShowBannerNative);
    TB_OP(HideBannerNative);
    TB_OP(ShowBannerCp);
    TB_OP(ShowCPNative);
    TB_OP(ShowBlackBG);
    TB_OP(HideBlackBG);
    TB_OP(ShowNativeBG);
    TB_OP(HideNativeBG);
    TB_OP(GetBannerHeightWidth);
    TB_OP(GetNativeHeightWidth);
    TB_OP(RequestInterstitial1);
    TB_OP(RequestInterstitial2);
    TB_OP(ShowInterstitial1);
    TB_OP(ShowInterstitial2);
    TB_OP(RequestRewardBasedVideo);
    TB_OP(ShowRewaredVideo);
    TB_OP(ShowWatchVideoAD);
}

// ---- the single instance

AdsController* AdsController::existing() {
    Engine* e = Engine::current();
    // No engine, a dead object and one waiting to be destroyed all count as no manager, and the
    // stored pointer is dropped on the way.
    if (_instance && (!e || !e->alive(_instance->object()) || _instance->destroyPending())) _instance = nullptr;
    return _instance;
}

// Tries the recorded manager, then one already among the engine's objects, and only then makes a
// copy of the template. Without an engine, a library or a usable template the result is null, so
// callers must check it.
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
        // A copy without the component would otherwise stay in the scene as a stray object.
        if (made) e->destroy(made);
        return nullptr;
    }
    // Covers a copy whose Awake has not recorded it.
    if (!_instance) _instance = made->GetComponent<AdsController>();
    return _instance;
}

namespace {
// Lets code that knows only AdsControllerLink reach the manager. The pointer is not owned; the
// manager owns the link, so the link must be unpublished when the manager goes.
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
        object()->engine().destroy(object());
        setEnabled(false);
        return;
    }
    _instance = this;
    object()->engine().keepAcrossLoads(object());
    link_ = std::make_unique<Link>(this);
    AdsControllerLink::Instance = link_.get();
    // Starting from the present count keeps the first Update from taking the current scene for a
    // new one.
    scenesSeen_ = object()->engine().scenesBuilt();
}

// Both checks compare identity, so a surplus manager being destroyed leaves the live one's
// instance and link in place.
void AdsController::OnDestroy() {
    if (_instance == this) _instance = nullptr;
    if (link_ && AdsControllerLink::Instance == link_.get()) AdsControllerLink::Instance = nullptr;
}

ads::MobileAds& AdsController::sdk() { return ads::MobileAds::of(object()->engine()); }

// The second flag is true for a device that is not excluded, despite its name. Both must hold: the
// SDK has answered and the device is allowed.
bool AdsController::adsCanRun() const { return isAdmobInitialized && DeviceInculdeExculde_Flag; }

// ---- start-up

void AdsController::Start() {
    if (_instance != this) return;
    // With test ads the system version is not read, so the exclusion check below works with
    // whatever _API_Level already holds.
    if (TestAD) {
        SetUpTestIDs();
    } else {
        // A failed read ends start-up here: the gate stays open and the SDK is never asked.
        _API_Level = std::to_string(getSDKInt());
    }
    DeviceModel = DeviceInfo::deviceModel();
    // The check reads DeviceModel and _API_Level, so both come first. The flag is settled before
    // the SDK is asked, and so is ready when its answer arrives.
    DeviceInculdeExculde_Flag = !CheckExculdeDeviceModel();
    ads::MobileAds& net = sdk();
    // Only the SDK object is captured, not this manager, because the answer can come after the
    // manager has been destroyed.
    net.Initialize([&net](const ads::InitializationStatus& status) { HandleInitCompleteAction(net, status); });
}

bool AdsController::IsInternetAvailable() {
    const auto r = DeviceInfo::internetReachability();
    return r == NetworkReachability::ReachableViaCarrierDataNetwork ||
        r == NetworkReachability::ReachableViaLocalAreaNetwork;
}

int AdsController::getSDKInt() { return AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"); }

// Only API level 27 is ever excluded, either for a listed model or for memory below 600. A device
// at "27" with 512 is excluded; one at "28" with 512 is not, even if its model is listed.
bool AdsController::CheckExculdeDeviceModel() {
    for (const std::string& entry : ExculdeDevicesList)
        if (DeviceModel == entry && _API_Level == "27") return true;
    return _API_Level == "27" && DeviceInfo::systemMemorySize() < 600;
}

// Overwrites the unit ids set in the content. Both banner kinds share one test unit.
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
        // A second completion must not start a second preload, so the flag is set before the
        // coroutine begins.
        if (!self->preloadStarted_) {
            self->preloadStarted_ = true;
            self->StartCoroutine(self->InitializeFullScreenAds());
        }
    });
}

void AdsController::PrintStatus(const std::string& message) { log(message); }

// Spreads the requests out, with a pause before each. With a delay of 2 s the banner is asked for
// at 2 s, the interstitials at 4 and 6, the rewarded video at 8 and the native banner at 10.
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
    // Hidden in the same step as its request, so that preloading does not leave it on the screen.
    HideBannerNative();
    co_await WaitForSeconds{adRequestDealy};
}

void AdsController::ActiveUnActiveLoadingScreen(bool isActive) {
    if (!_LoadingScreen) return;
    _LoadingScreen->SetActive(isActive);
    // The label is looked for on the first child only; without it the overlay still switches.
    // Switching off puts the advert label back for whoever shows the overlay directly next time.
    const auto& kids = _LoadingScreen->transform().children();
    if (kids.empty()) return;
    if (auto* label = kids.front()->object()->GetComponent<Text>())
        label->SetText(isActive ? kRewardedLabel : kAdvertLabel);
}

void AdsController::Update() {
    // An overlay that a scene's own sequence switched on and then left behind (the scene ended
    // before its sequence did) would cover the next scene and take its input: a new scene starts
    // without it. One switched on after the new scene began is the new scene's own.
    const int built = object()->engine().scenesBuilt();
    if (built != scenesSeen_) {
        scenesSeen_ = built;
        // overlayWasOn_ is the state at the end of the previous Update, which tells an inherited
        // overlay from one the new scene has just switched on. A rewarded sequence still running
        // keeps its overlay.
        if (overlayWasOn_ && rewardedSequences_ == 0 && _LoadingScreen && _LoadingScreen->activeSelf()) {
            log("AdsController: a scene began under the ad loading overlay; the overlay is taken away");
            _LoadingScreen->SetActive(false);
        }
    }
    // Must come last, so that it records the state after any removal above.
    overlayWasOn_ = _LoadingScreen && _LoadingScreen->activeSelf();
}

// ---- backdrops

bool AdsController::backdropRect(AdPosition anchor, float w, float h, int sw, int sh, ScreenRect& out) const {
    // The padding is a total, split between both sides when centred: on a screen 1920 wide, w =
    // 320 and W = 20 give x = 960 - 160 - 10 = 790 and a width of 340, ending at 1130.
    const float W = widthPadding, H = heightPadding;
    const float half = float(sw / 2);
    float x = 0, y = 0;
    switch (anchor) {
        case AdPosition::Top:
            x = half - w / 2 - W / 2;
            y = 0;
            break;
        case AdPosition::Bottom:
            x = half - w / 2 - W / 2;
            // y grows downwards: with sh = 1080, h = 50 and H = 10 the box starts at 1020 and its
            // 60 end exactly at the screen's edge.
            y = float(sh) - h - H;
            break;
        case AdPosition::TopLeft:
            x = 0;
            y = 0;
            break;
        case AdPosition::TopRight:
            x = float(sw) - w - W;
            y = 0;
            break;
        case AdPosition::BottomLeft:
            x = 0;
            y = float(sh) - h - H;
            break;
        case AdPosition::BottomRight:
            x = float(sw) - w - W;
            y = float(sh) - h - H;
            break;
        // A centred ad gets no backdrop; out stays untouched and the caller must not draw it.
        case AdPosition::Center: return false;
    }
    out = ScreenRect{x, y, w + W, h + H};
    return true;
}

void AdsController::OnGUI() {
    if (!showBannerAdBG && !showNativeAdBG) return;
    // The single-pixel texture is made on the first draw that needs it and then stretched over
    // both boxes.
    if (!backdrop_) {
        backdrop_ = std::make_unique<Texture2D>(1, 1, tex);
        backdrop_->Apply();
    }
    ScreenRect r;
    if (showBannerAdBG && backdropRect(_BannerPostions, width, height, Screen::width(), Screen::height(), r))
        GUI::DrawTexture(r, *backdrop_);
    if (showNativeAdBG &&
        backdropRect(_NativeBannerPostions, Native_width, Native_height, Screen::width(), Screen::height(), r))
        GUI::DrawTexture(r, *backdrop_);
}

// ---- the main-thread queue

void AdsController::postToMain(void (AdsController::*op)()) {
    // Runs on whichever ad manager is live by then.
    sdk().ExecuteInUpdate([op] {
        // If no manager is live when the queue runs, the operation is dropped.
        if (AdsController* self = existing()) (self->*op)();
    });
}
