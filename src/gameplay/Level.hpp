#pragma once
// One level of a mode: its checkpoints, its final target (the parking bay or the drop point), the
// bus's spawn point and, in pick-and-drop levels, the stop where the crowd waits.
//
// The checkpoints are revealed one at a time from a stack, so the one listed last comes first and
// the final target only when none is left.
#include "platform/core/Component.hpp"

#include <stack>
#include <vector>

namespace tb {
class SceneObject;
class Transform;
}  // namespace tb

class Level : public tb::Component {
    TB_COMPONENT(Level)
public:
    std::vector<tb::SceneObject*> Checkpoints;
    tb::SceneObject* Parkingpoint = nullptr;                                     // revealed after the last checkpoint
    std::stack<tb::SceneObject*, std::vector<tb::SceneObject*>> STKcheckpoints;  // not yet revealed
    tb::Transform* PlayerPosition = nullptr;                                     // optional spawn point
    tb::Transform* PublicpickStop = nullptr;                                     // optional bus stop for the crowd

    // Hides every checkpoint and the final target and stacks the checkpoints up.
    void StackReset();
    // Reveals the next checkpoint, or the final target when none is left.
    void PopNextCheckpoint();

    void OnEnable() override;
};
