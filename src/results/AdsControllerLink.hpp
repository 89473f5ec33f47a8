#pragma once
// What the HUD and the result panels need of the ad manager. The live ad manager
// (ads/AdsController) sets `Instance` while it lives; with none, every ad step takes its no-ad
// path: panels open at once and the rewarded bonus grants nothing. Tests put a stand-in here.
#include "platform/core/PerEngine.hpp"

namespace tb {
class SceneObject;
}

class AdsControllerLink {
public:
    static inline tb::PerEngine<AdsControllerLink*> Instance;

    virtual ~AdsControllerLink() = default;
    // The ad manager's loading overlay, switched on around interstitials by the caller.
    virtual tb::SceneObject* _LoadingScreen() = 0;
    virtual void ShowInterstitial2() = 0;
    // Set in the scene when the rewarded bonus may be granted.
    virtual bool SecondaryRewardedHandler() const = 0;
    // The Android API level of the device.
    virtual int getSDKInt() = 0;
};
