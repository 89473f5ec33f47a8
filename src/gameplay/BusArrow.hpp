#pragma once
// A transform carried by the bus that points at the current target, and decides when asked from
// its turn relative to the bus whether the target lies to the right, to the left or straight on.
// It carries the green pointer over the roof, so it turns toward the target on every frame, not
// only when a junction asks: the player reads the way from it all along.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

namespace tb {
class Transform;
}

class BusArrow : public tb::Component {
    TB_COMPONENT(BusArrow)
public:
    static inline tb::PerEngine<BusArrow*> instance;
    tb::Transform* Target = nullptr;      // the visible checkpoint or final target
    int _Distance = 0;                    // metres to the centre of the junction the bus is in
    bool dontuseTargetDirection = false;  // no hints while set

    void SetTarget(tb::Transform* target);
    // Turns toward the target and shows the matching hint.
    void CheckWay();

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Turns the forward axis toward the target's position, level with the pointer: a pointer
    // tipped down at a target close by is hard to read from behind.
    void pointAtTarget();
};
