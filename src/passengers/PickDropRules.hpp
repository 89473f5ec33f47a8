#pragma once
// The authoring rules of pick-and-drop mode, checked by `townbus check-content`.

namespace tb {

// Adds pick-and-drop mode's content rule (registerPassengerTypes calls it once).
void addPickDropRules();

}  // namespace tb
