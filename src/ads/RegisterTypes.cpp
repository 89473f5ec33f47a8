/*
 * Enters the ad and analytics components into the caller's type registry, one call per class, so a
 * component added to Placements.hpp needs its own line here too.
 */
#include "ads/RegisterTypes.hpp"

#include "ads/AdsController.hpp"
#include "ads/Placements.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerAdsTypes(TypeRegistry& types) {
    // Sorted by class name with capitals before lower case, which puts pasue_CompleteAds last.
    registerType<AdsController>(types);
    registerType<BannerCp>(types);
    registerType<CompleteAnalytics>(types);
    registerType<FailAnalytics>(types);
    registerType<InitializeAds>(types);
    registerType<InterstitalAdsLevelWin>(types);
    registerType<NativeBanner>(types);
    registerType<NativeCp>(types);
    registerType<RemoteAnalyticsHandler>(types);
    registerType<WatchVideo>(types);
    registerType<pasue_CompleteAds>(types);
}

}  // namespace tb
