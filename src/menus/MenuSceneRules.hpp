#pragma once
// Authoring rules of the menu scene, checked by `townbus check-content` and each time the game
// builds the scene (a broken menu stops the game with file, JSON pointer and reason): ten level
// buttons under one parent that holds nothing else, each with a time label and an animator;
// seven mode buttons carrying the mode numbers 0 to 6 in order; the level-time display over the
// same buttons; six entries in every per-bus table of the garage.
#include <vector>

namespace tb {
class ContentLibrary;
class Scene;
struct ContentProblem;
}  // namespace tb

namespace menu_rules {

inline constexpr int kModeButtons = 7;

void checkMenuScene(const tb::Scene& scene, const tb::ContentLibrary& lib, std::vector<tb::ContentProblem>& out);

// Adds the menu scene's rules (registerMenuTypes calls it once).
void addMenuRules();

}  // namespace menu_rules
