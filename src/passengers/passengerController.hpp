#pragma once
// A crowd member's figure: it idles as a listener or a talker while it waits, walks when the crowd
// manager sends it, boards the bus on reaching the door's boarding zone (once) and gets off on
// reaching the exit zone, where its drop walk takes over.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class Animator;
class SceneObject;
}  // namespace tb

class passengerController : public tb::Component {
    TB_COMPONENT(passengerController)
public:
    tb::Animator* anim = nullptr;  // taken from this object
    bool Listen = false;           // idles as a listener (wins over Talk)
    bool Talk = false;             // idles as a talker
    bool _ischeck = false;         // got off the bus
    std::vector<tb::SceneObject*> wayPointCube;
    float speed = 1.5f;
    int no = 4;
    bool flag = true;  // not yet boarded: boards once
    float SoundVolume = 0;

    void StartListen();
    void StartTalking();
    void StartWalking();
    void StartCheers();

    void Start() override;
    void OnTriggerEnter(tb::Collider* other) override;

private:
    void play(const char* state);
    void board();
    void getOff();
};
