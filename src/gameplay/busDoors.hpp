#pragma once
// The bus's doors: they open and close with their clips and sounds, switch the door camera, count
// the passengers in and out, show a seated figure in the bus for every passenger aboard, send the
// passengers who get off to their drop positions, and complete a pick-and-drop level when they
// close after the drop-off. They also carry the walking paths from the kerb to the doors, which
// ride with the bus so one set serves every stop.
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

#include <vector>

class BusTrigger;

namespace tb {
class Animator;
class PathContainer;
class SceneObject;
}  // namespace tb

class busDoors : public tb::Component {
    TB_COMPONENT(busDoors)
public:
    static inline tb::PerEngine<busDoors*> instance;
    tb::Animator* doorAnims = nullptr;  // "open" and "close"; taken from this object
    int _Enterspeople = 0;              // passengers aboard
    float speed = 0;
    tb::AudioClipRef clip_OpenDoor;
    tb::AudioClipRef clip_closeDoor;
    tb::AudioClipRef clip_reverseSound;
    tb::AudioClipRef clip_OnReachedDestination;
    tb::PathContainer* path_forRightside = nullptr;      // kerb to the front door
    tb::PathContainer* path_forLeftSide = nullptr;       // not walked
    tb::PathContainer* path_forBackDoorRight = nullptr;  // kerb to the back door
    std::vector<tb::SceneObject*> Sittingpeoples;        // seated figures, shown one per boarding
    tb::SceneObject* Enterpeople = nullptr;              // holds the "enterbus" zone
    tb::SceneObject* Exitpeople = nullptr;               // holds the "exitbus" zone
    tb::SceneObject* Buscam = nullptr;                   // the door camera
    bool _ischeck = false;                               // every passenger has got off at the drop point
    int count = 0;                                       // passengers who got off

    void openDoors();
    // Every boarder is in: the close-doors button comes up.
    void OnDoorOpens();
    // Closes with the "close" clip.
    void DoorClosed();
    // Closes and completes the level 1.2 s later.
    void DoorClosed2();
    void Delay();
    // The level's completion at the drop point; nothing when the doors closed at the stop.
    void OnDoorclose();
    tb::Routine CallAds();
    void adsCall();
    tb::Routine waitforDoorClose();
    void OnEnterPeople();
    void OnPeopleExit();
    void DelaySound();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void closing();
    BusTrigger* busTrigger() const;
};
