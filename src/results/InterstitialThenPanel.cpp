/*
 * Raises the ad manager's overlay around an interstitial and opens the given panel last, with or
 * without ads.
 */
#include "results/InterstitialThenPanel.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
#include "results/AdsControllerLink.hpp"

using namespace tb;

Routine interstitialThenPanel(SceneObject* panel, AdWaitClock clock) {
    if (AdsControllerLink* ads = AdsControllerLink::Instance) {
        setActive(ads->_LoadingScreen(), true);
        // At time scale 0 a Game wait never ends, so paused callers must pass Real.
        if (clock == AdWaitClock::Real) co_await WaitForSecondsRealtime{2};
        else co_await WaitForSeconds{2};
        ads->ShowInterstitial2();
        if (clock == AdWaitClock::Real) co_await WaitForSecondsRealtime{1};
        else co_await WaitForSeconds{1};
        setActive(ads->_LoadingScreen(), false);
    }
    setActive(panel, true);
}
