#pragma once
// The fade-and-dialog panel shown when the bus reaches the bus stop. Its animation calls these
// operations in order: set the bus on the stand, step the dialog texts, hide.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class SceneObject;
}

class FadeCamera : public tb::Component {
    TB_COMPONENT(FadeCamera)
public:
    std::vector<tb::SceneObject*> DioaLogTxt;  // dialog texts, at least four
    tb::SceneObject* SignalPannel = nullptr;

    // Puts the bus exactly on this level's stopping position at the stand.
    void FadIn_fun();
    void HidePanel();
    void Dialog_fun1();
    void Dialog_fun2();
    void Dialog_fun3();
    void HidePanel2();

private:
    void dialogStep(int k);
};
