#pragma once
// What the simulated ad network puts on the window: the banners at their anchors, and the
// full-screen interstitial or rewarded video with its countdown and close button. They are drawn
// as a canvas of their own above the game's, so a full-screen ad also takes every tap. The
// pictures are our own sister games', each marked as an advertisement.
namespace tb {

class Engine;

// Once a frame before the engine's frame: brings the ad canvas in line with the SDK.
void updateAdViews(Engine& engine, int windowWidth, int windowHeight);

}  // namespace tb
