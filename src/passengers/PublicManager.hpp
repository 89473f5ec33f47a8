#pragma once
// The waiting crowd at a level's bus stop. A level with a stop gets a fresh copy of the crowd
// template placed there; when the doors open at the stop, N (4 to 6) is drawn and N + 1 of the
// crowd walk to the doors along the bus's door paths; when the doors open at the drop point,
// four walk out again, one every 2 s.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

#include <vector>

namespace tb {
class PathWalker;
class SceneObject;
class Transform;
}  // namespace tb

class PublicManager : public tb::Component {
    TB_COMPONENT(PublicManager)
public:
    std::vector<tb::PathWalker*> Allpublic;    // one per member of the current crowd, in order
    tb::Transform* publicContainer = nullptr;  // the crowd template, kept inactive
    tb::Transform* Stop = nullptr;             // where the crowd waits
    static inline tb::PerEngine<PublicManager*> instance;
    tb::SceneObject* NewPublicInstantiated = nullptr;  // the current crowd

    // Places a fresh crowd at `Stop`.
    void OnThingsLoad();
    void SetPassengerPathforBus();
    // The doors have opened: in at the stop, out at the drop point.
    void StartWalking();
    void StarWalk(int no);
    void StarReverseWalk(int no);
    tb::Routine ExitfromBus(int no);

    void Awake() override;
    void OnDestroy() override;
};
