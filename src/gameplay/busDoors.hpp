#pragma once
// The bus's doors. For now only what the bus trigger zones switch at the stop and the drop point:
// the boarding and exit places, and the drop-off flag the result panel reads.
// To be completed by the pick-and-drop issue (animations, sounds, boarding counts, completion).
#include "platform/core/Component.hpp"

namespace tb {
class SceneObject;
}

class busDoors : public tb::Component {
    TB_COMPONENT(busDoors)
public:
    static inline busDoors* instance = nullptr;
    tb::SceneObject* Enterpeople = nullptr;  // holds the "enterbus" zone
    tb::SceneObject* Exitpeople = nullptr;   // holds the "exitbus" zone
    bool _ischeck = false;                   // every passenger has got off at the drop point

    void Start() override;
    void OnDestroy() override;
};
