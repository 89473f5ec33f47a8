#pragma once
// The bus on the menu's turntable: the bus the player drives, shown whenever the showroom or the
// home screen opens (the garage may have left another bus on show).
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class SceneObject;
}

class ShowroomBus : public tb::Component {
    TB_COMPONENT(ShowroomBus)
public:
    std::vector<tb::SceneObject*> Buses;  // the garage's bus models, by bus number

    void OnEnable() override { ShowCurrent(); }
    void ShowCurrent();
};
