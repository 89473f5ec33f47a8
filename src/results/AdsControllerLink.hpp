#pragma once
// What the HUD and the result panels need of the ad manager. No scene holds an ad manager yet,
// so `Instance` stays null and every ad step takes its no-ad path: panels open at once and the
// rewarded bonus grants nothing. The ad manager sets `Instance` when it arrives.
namespace tb {
class SceneObject;
}

class AdsControllerLink {
public:
    static inline AdsControllerLink* Instance = nullptr;

    virtual ~AdsControllerLink() = default;
    // The ad manager's loading overlay, switched on around interstitials by the caller.
    virtual tb::SceneObject* _LoadingScreen() = 0;
    virtual void ShowInterstitial2() = 0;
    // Set in the scene when the rewarded bonus may be granted.
    virtual bool SecondaryRewardedHandler() const = 0;
    // The Android API level of the device.
    virtual int getSDKInt() = 0;
};
