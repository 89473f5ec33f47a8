#pragma once
// The in-game interstitial before a panel, as the HUD's pause and the result panels run it: the
// ad manager's loading overlay on, 2 s, interstitial 2, 1 s, the overlay off, then the panel.
// With no ad manager the panel opens at once.
#include "platform/core/Routine.hpp"

namespace tb {
class SceneObject;
}

// Which seconds the two waits count: game time stands still while the game is paused, real time
// does not.
enum class AdWaitClock { Game, Real };

tb::Routine interstitialThenPanel(tb::SceneObject* panel, AdWaitClock clock);
