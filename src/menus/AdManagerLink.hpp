#pragma once
// How the menu reaches the ad manager: by its registered type name, through the type registry,
// so the menu runs the same whether or not a build carries an ad manager. Every call does
// nothing when no ad manager is alive.
namespace tb {
class Component;
class SceneObject;
}  // namespace tb

namespace menu_ads {

// The live ad manager ("AdsController"), or null.
tb::Component* manager();
// Its loading overlay (`_LoadingScreen`), or null.
tb::SceneObject* loadingOverlay();
void showInterstitial1();
void showBanner();

}  // namespace menu_ads
