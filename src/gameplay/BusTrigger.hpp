#pragma once
// On the bus: turns its contacts with tagged trigger zones into game events. Checkpoints are
// collected, the parking bay holds the bus until the level completes, the bus stop and the drop
// point stop it for the doors, junctions give turn hints.
//
// Zone tags: "checkpoint", "parkpoint", "pickpoint", "droppoint", "chowk" (the bus reacts to
// these), "enterbus" and "exitbus" (the passengers react to those).
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class Collider;
class SceneObject;
}  // namespace tb

class BusTrigger : public tb::Component {
    TB_COMPONENT(BusTrigger)
public:
    float waittime = 0;   // seconds held in the bay so far
    float timei = 2;      // settling countdown before a stop takes effect
    float Parkwait = 0;   // seconds of hold that complete the parking
    bool Parked = false;  // the bus has been in the bay: no more junction hints
    tb::SceneObject* _AnimatedCameraForPark = nullptr;
    bool _Complete = false;  // the level's driving is over (stops the level clock)
    std::vector<tb::SceneObject*> CharcterPostion;
    std::vector<tb::SceneObject*> characterlistl;  // passengers who got off, in order
    std::vector<tb::SceneObject*> DropPoint;       // where the k-th passenger off walks to
    std::vector<tb::SceneObject*> CameraMode;      // two camera objects
    int count = 0;                                 // passengers at their drop positions
    bool _fadein = false;
    tb::SceneObject* CompleteParticle = nullptr;
    bool tempflag = true;   // leaving the stop is handled once
    bool CallOnce = false;  // the parking completion has run

    // Collect sound and the next target.
    void CheckpointDetected();
    // Parking completion: cheer, then the status banner and the complete panel.
    void BusParked();
    // The completion's timed sequence.
    tb::Routine CallAds();
    // The complete panel's action: opens the next level (never in random mode).
    void OnGameComplete();

    void OnTriggerEnter(tb::Collider* other) override;
    void OnTriggerStay(tb::Collider* other) override;
    void OnTriggerExit(tb::Collider* other) override;

private:
    // The bus entered the bay while the fuel-ended panel stood; it arrives once the panel goes.
    bool bayEntryWaiting_ = false;
    void enterBay();
    void parkingHold(tb::SceneObject* bay, float step);
    void atBusStop(tb::SceneObject* zone, float step);
    void atDropPoint(tb::SceneObject* zone, float step);
    void atJunction(tb::SceneObject* zone);
};
