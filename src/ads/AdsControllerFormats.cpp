// The ad manager's banners, interstitials and rewarded video. Every handler runs on the main
// thread: the SDK delivers its events through its main-thread queue.
#include "ads/AdsController.hpp"

#include "platform/core/Log.hpp"

using namespace tb;
using namespace tb::ads;

namespace {
std::string paidText(const char* what, const AdValue& v) {
    return fmt::format("{} (currency: {}, value: {}", what, v.currencyCode, v.value);
}
}  // namespace

// ---- banners

void AdsController::requestBannerSlot(bool native) {
    // Both banners share this path, with the flag choosing slot, unit, size and position. The two
    // checks come before anything is touched, so a request refused here leaves the current view as
    // it was.
    if (!adsCanRun()) return;
    if (!IsInternetAvailable()) return;
    // A reference, so the assignment below replaces the member itself and the later handler setup
    // works on the new view.
    auto& slot = native ? bannerViewNative : bannerView;
    if (slot) slot->Destroy();
    // The position is read at this moment, so callers must set it before they request. A later
    // move of the standard banner goes through SetBannerPosition.
    slot = sdk().createBanner(native ? NativeBannerID : BannerID, native ? AdSize::MediumRectangle() : AdSize::Banner(),
                              native ? _NativeBannerPostions : _BannerPostions);
    const char* name = native ? "Nativebanner" : "Banner";
    // The name points to a string literal, so the handlers may keep the bare pointer after this
    // method returns. The size is read first, so listeners of OnAdLoadedEvent already find the new
    // height and width.
    slot->OnBannerAdLoaded = [this, native, name] {
        if (native) GetNativeHeightWidth();
        else GetBannerHeightWidth();
        PrintStatus(fmt::format("{} ad loaded.", name));
        OnAdLoadedEvent.invoke();
    };
    slot->OnBannerAdLoadFailed = [this, name](const AdError& e) {
        PrintStatus(fmt::format("{} ad failed to load with error: {}", name, e.toString()));
        OnAdFailedToLoadEvent.invoke();
    };
    slot->OnAdOpening = [this, name] {
        PrintStatus(fmt::format("{} ad opening.", name));
        OnAdOpeningEvent.invoke();
    };
    slot->OnAdClosed = [this, name] {
        PrintStatus(fmt::format("{} ad closed.", name));
        OnAdClosedEvent.invoke();
    };
    slot->OnAdPaid = [this](const AdValue& v) { PrintStatus(paidText("Banner ad received a paid event.", v)); };
    // Loading starts only once every handler is in place, so no result can arrive unheard.
    slot->LoadAd(request());
}

void AdsController::RequestBanner() { requestBannerSlot(false); }
void AdsController::RequestBannerNative() { requestBannerSlot(true); }

void AdsController::GetBannerHeightWidth() {
    // Without a view the last measured size is kept rather than reset to zero.
    if (!bannerView) {
        log("AdsController: GetBannerHeightWidth without a banner");
        return;
    }
    height = bannerView->GetHeightInPixels();
    width = bannerView->GetWidthInPixels();
    PrintStatus(fmt::format("Height{}", height));
    PrintStatus(fmt::format("Width{}", width));
}

void AdsController::GetNativeHeightWidth() {
    if (!bannerViewNative) {
        log("AdsController: GetNativeHeightWidth without a native banner");
        return;
    }
    Native_height = bannerViewNative->GetHeightInPixels();
    Native_width = bannerViewNative->GetWidthInPixels();
    PrintStatus(fmt::format("Height :{}", Native_height));
    PrintStatus(fmt::format("Width :{}", Native_width));
}

// With a view in the slot this shows it and turns the backdrop on. With an empty slot it only
// starts a request and leaves the backdrop flag as it is.
void AdsController::ShowBanner() {
    if (!adsCanRun() || !IsInternetAvailable()) return;
    if (bannerView) {
        bannerView->Show();
        showBannerAdBG = true;
    } else {
        RequestBanner();
    }
}

void AdsController::HideBanner() {
    if (!adsCanRun() || !IsInternetAvailable()) return;
    if (bannerView) {
        bannerView->Hide();
        showBannerAdBG = false;
    }
}

void AdsController::SetBannerPosition(int adPosition) {
    // The range is checked before the cast, so the stored position is always one of the seven
    // anchors: 6 is accepted, while 7 or -1 is logged and changes nothing.
    if (adPosition < 0 || adPosition > 6) {
        logf("AdsController: SetBannerPosition: {} is not a screen anchor (0 to 6)", adPosition);
        return;
    }
    // Stored even when no banner exists yet, so that the next requestBannerSlot creates it there.
    _BannerPostions = AdPosition(adPosition);
    if (isAdmobInitialized && bannerView) bannerView->SetPosition(_BannerPostions);
}

// The native and standard banners take turns: both ad paths end in HideBanner, and
// HideBannerNative calls ShowBanner in return. When ads cannot run or the device is offline, the
// two house panels are switched on instead and the standard banner is not touched.
void AdsController::ShowBannerNative() {
    if (!adsCanRun() || !IsInternetAvailable()) {
        // The house panels stand in for ads.
        ShowCPNative(true);
        ShowBannerCp(true);
        return;
    }
    if (bannerViewNative) {
        bannerViewNative->Show();
        showNativeAdBG = true;
        ShowBannerCp(true);
    } else {
        RequestBannerNative();
    }
    HideBanner();
}

void AdsController::HideBannerNative() {
    // The house panels go off before the check, because ShowBannerNative switches them on
    // precisely when ads cannot run. Behind the check they would stay on such a device.
    ShowCPNative(false);
    ShowBannerCp(false);
    if (!adsCanRun()) return;
    if (bannerViewNative) {
        bannerViewNative->Hide();
        showNativeAdBG = false;
    }
    ShowBanner();
}

void AdsController::ShowBannerCp(bool isActive) {
    if (_CPBannerAd) _CPBannerAd->SetActive(isActive);
}
void AdsController::ShowCPNative(bool isActive) {
    if (_CPNativeAd) _CPNativeAd->SetActive(isActive);
}

// ---- interstitials

void AdsController::requestInterstitial(std::shared_ptr<InterstitialAd>& slot, const std::string& unit,
                                        void (AdsController::*again)()) {
    // The slot is a reference to one of the two interstitial members, and the method pointer is
    // the public request for that same slot. The close handler can therefore refill the right slot
    // without knowing which one it serves.
    if (!adsCanRun()) return;
    if (!IsInternetAvailable()) return;
    if (slot) slot->Destroy();
    slot = sdk().createInterstitial(unit);
    slot->OnAdLoaded = [this] {
        PrintStatus("Interstitial ad loaded.");
        OnAdLoadedEvent.invoke();
    };
    slot->OnAdFailedToLoad = [this](const AdError& e) {
        PrintStatus("Interstitial ad failed to load with error: " + e.toString());
        OnAdFailedToLoadEvent.invoke();
    };
    slot->OnAdOpening = [this] {
        PrintStatus("Interstitial ad opening.");
        OnAdOpeningEvent.invoke();
    };
    // Reloading destroys and replaces the very ad whose handler is running here, which is why it
    // is posted and not called directly.
    slot->OnAdClosed = [this, again] {
        PrintStatus("Interstitial ad closed.");
        OnAdClosedEvent.invoke();
        // The slot reloads right after every close, in a later frame.
        postToMain(again);
    };
    slot->OnPaidEvent = [this](const AdValue& v) {
        PrintStatus(paidText("Interstitial ad received a paid event.", v));
    };
    slot->LoadAd(request());
}

// Passes itself as the reload step, so each close of this slot leads back here and through the
// connection and gate checks again.
void AdsController::RequestInterstitial1() {
    requestInterstitial(interstitial1, Interstitial1ID, &AdsController::RequestInterstitial1);
}
void AdsController::RequestInterstitial2() {
    requestInterstitial(interstitial2, Interstitial2ID, &AdsController::RequestInterstitial2);
}

void AdsController::showInterstitial(std::shared_ptr<InterstitialAd>& slot, void (AdsController::*again)()) {
    if (!isAdmobInitialized) return;
    if (!DeviceInculdeExculde_Flag) return;
    if (!IsInternetAvailable()) return;
    // An empty slot and an ad that is still loading are treated alike: a fresh request is posted
    // and nothing is shown for this call. The caller has to ask again once an ad has loaded.
    if (slot && slot->IsLoaded()) {
        slot->Show();
    } else {
        PrintStatus("Interstitial ad is not ready yet.");
        postToMain(again);
    }
}

void AdsController::ShowInterstitial1() { showInterstitial(interstitial1, &AdsController::RequestInterstitial1); }
void AdsController::ShowInterstitial2() { showInterstitial(interstitial2, &AdsController::RequestInterstitial2); }

// ---- the rewarded video

void AdsController::RequestRewardBasedVideo() {
    if (!adsCanRun() || !IsInternetAvailable()) return;
    // The previous handle is dropped, not destroyed; dropping it ends it and its events.
    rewardedAd = sdk().createRewarded(RewardedVideoID);
    // A plain pointer, because a shared one held by the ad's own handlers would keep the ad alive
    // for ever. It is only compared with the slot, never followed, to tell whether an event
    // belongs to the current video.
    RewardedAd* self = rewardedAd.get();
    rewardedAd->OnAdLoaded = [this] {
        PrintStatus("Reward ad loaded.");
        OnAdLoadedEvent.invoke();
    };
    rewardedAd->OnAdFailedToLoad = [this](const AdError&) {
        PrintStatus("Reward ad failed to load.");
        OnAdFailedToLoadEvent.invoke();
    };
    rewardedAd->OnAdOpening = [this] {
        PrintStatus("Reward ad opening.");
        OnAdOpeningEvent.invoke();
    };
    rewardedAd->OnAdFailedToShow = [this, self](const AdError& e) {
        if (_RewardedLoading) _RewardedLoading->SetActive(false);
        // A video that never came up owes nothing. The comparison keeps an event from a replaced
        // video from cancelling the debt of the one now in the slot.
        if (rewardedAd.get() == self) rewardOwed_ = false;
        PrintStatus("Reward ad failed to show with error: " + e.toString());
        OnAdFailedToShowEvent.invoke();
    };
    rewardedAd->OnAdClosed = [this, self] {
        if (_RewardedLoading) _RewardedLoading->SetActive(false);
        // Closing ends the debt, so a reward counts only if it arrives before the close.
        if (rewardedAd.get() == self) rewardOwed_ = false;
        PrintStatus("Reward ad closed.");
        OnAdClosedEvent.invoke();
        postToMain(&AdsController::RequestRewardBasedVideo);
    };
    rewardedAd->OnUserEarnedReward = [this, self](const Reward& r) {
        if (_RewardedLoading) _RewardedLoading->SetActive(false);
        // One reward per video put on screen, and only for the video in the slot.
        if (!rewardOwed_ || rewardedAd.get() != self) {
            log("AdsController: a reward without a video owing one is ignored");
            return;
        }
        // Cleared before the listeners run, so a repeated event pays nothing, and a listener that
        // puts up another video does not have its new debt wiped afterwards.
        rewardOwed_ = false;
        PrintStatus(fmt::format("User earned Reward ad reward: {}", r.amount));
        OnUserEarnedRewardEvent.invoke();
    };
    rewardedAd->OnPaidEvent = [this](const AdValue& v) {
        PrintStatus(paidText("Rewarded ad received a paid event.", v));
    };
    rewardedAd->LoadAd(request());
}

void AdsController::ShowRewaredVideo() {
    if (!adsCanRun() || !IsInternetAvailable()) return;
    if (rewardedAd && rewardedAd->IsLoaded()) {
        // Set before Show, so that an event raised during the call sees the debt. Set afterwards,
        // it could undo the reset made by a failure to show.
        rewardOwed_ = true;
        rewardedAd->Show();
    } else {
        PrintStatus("Rewarded ad is not ready yet.");
        postToMain(&AdsController::RequestRewardBasedVideo);
    }
}

// A pure query: it requests nothing and does not look at the device gate, so a caller that needs
// the gate must test adsCanRun as well.
bool AdsController::isRewaredVideo() {
    return isAdmobInitialized && IsInternetAvailable() && rewardedAd && rewardedAd->IsLoaded();
}

bool AdsController::IsRewaredVideo() {
    if (!isAdmobInitialized || !IsInternetAvailable()) return false;
    // A handle that is still loading simply gives false. Only an empty slot leads to a new
    // request, so polling this does not restart a load in progress.
    if (rewardedAd) return rewardedAd->IsLoaded();
    PrintStatus("Rewarded ad is not ready yet.");
    postToMain(&AdsController::RequestRewardBasedVideo);
    return false;
}

// The coroutine keeps the list as its own parameter, so it stays valid through the waits whatever
// the caller does with its copy.
void AdsController::WatchVideoFunc(ListenerList uevent) { StartCoroutine(ShowRewardsVideo(std::move(uevent))); }

// The overlay is on for four seconds of real time: three before the video is asked for and one
// after. If no video is ready at the start, it ends at once, with no overlay and no reward.
Routine AdsController::ShowRewardsVideo(ListenerList uevent) {
    if (!isRewaredVideo()) co_return;
    ++rewardedSequences_;
    ActiveUnActiveLoadingScreen(true);
    co_await WaitForSecondsRealtime{3};
    // Replaces the earlier listeners instead of adding to them, so this reward goes to this caller
    // alone. It must come before the show call, since the reward handler invokes whatever the
    // event holds by then.
    OnUserEarnedRewardEvent = uevent;
    ShowRewaredVideo();
    co_await WaitForSecondsRealtime{1};
    ActiveUnActiveLoadingScreen(false);
    --rewardedSequences_;
}

void AdsController::ShowWatchVideoAD(std::string ADNetwork) { StartCoroutine(WatchVideo(std::move(ADNetwork))); }

// Unlike ShowRewardsVideo, this leaves OnUserEarnedRewardEvent alone, so the reward goes to the
// listeners already there.
Routine AdsController::WatchVideo(std::string ADNetwork) {
    if (!_RewardedLoading) {
        log("AdsController: ShowWatchVideoAD needs _RewardedLoading");
        co_return;
    }
    _RewardedLoading->SetActive(true);
    co_await WaitForSecondsRealtime{3};
    const bool ours = ADNetwork == kNetworkName;
    // If the video comes up, the overlay stays on here and is switched off by the video's own
    // close, reward or failed-to-show handler.
    if (ours) ShowRewaredVideo();
    // Nothing came on screen (another network, or no video ready): the overlay would otherwise
    // stay over the game for good.
    if (!ours || !sdk().presentation()) {
        if (!ours) logf("AdsController: no rewarded video from network \"{}\"", ADNetwork);
        _RewardedLoading->SetActive(false);
    }
}
