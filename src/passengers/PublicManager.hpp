#pragma once
// The waiting crowd at a level's bus stop. For now only the stop it is placed at and the calls the
// level makes; to be completed by the pick-and-drop issue (crowd, paths, boarding walks).
#include "platform/core/Component.hpp"

namespace tb {
class Transform;
}

class PublicManager : public tb::Component {
    TB_COMPONENT(PublicManager)
public:
    static inline PublicManager* instance = nullptr;
    tb::Transform* Stop = nullptr;  // where the crowd waits

    // Places a fresh crowd at `Stop`.
    void OnThingsLoad();
    // Sends the crowd walking (in at the stop, out at the drop point).
    void StartWalking();

    void Awake() override;
    void OnDestroy() override;
};
