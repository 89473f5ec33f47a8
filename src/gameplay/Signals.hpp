#pragma once
// The start lights: each time the panel is shown it lights its lamps one after another with a
// beep, then hands the bus to the player and hides itself. Waits are in real time, so the count
// runs even while the game is paused.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class SceneObject;
}
class GamePlayManager;

class Signals : public tb::Component {
    TB_COMPONENT(Signals)
public:
    std::vector<tb::SceneObject*> lights;  // at least three; one shown at a time
    tb::SceneObject* image = nullptr;
    tb::SceneObject* InstructionPannel = nullptr;
    GamePlayManager* Manager = nullptr;
    float waitforlight = 1;  // seconds between steps
    int light = 0;           // lamp to show next

    // Shows lamp `no` alone.
    void oneLightOn(int no);
    tb::Routine Lights();
    // A tutorial step on the manager, then on to the next one.
    void CallFun();

    void OnEnable() override;

private:
    void beep();
};
