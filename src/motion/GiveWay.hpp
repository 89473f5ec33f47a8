#pragma once
// A town car that gives way. It watches the road ahead of its nose, as wide as itself and a
// little more, and slows and stops short of the player's bus, or of another car in its way, and
// drives on when the way is clear again. It does so through the pace of the LerpPathScript on its
// own object: a car with nothing in its way keeps its path's times exactly.
//
// What it looks for: the active player vehicle whatever way it faces, and the other cars that give
// way unless they come head-on (they keep their own lane). Each is taken as the footprint of the
// first box collider on its object.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

class LerpPathScript;

namespace tb {
class BoxCollider;
class SceneObject;
}  // namespace tb

class GiveWay : public tb::Component {
    TB_COMPONENT(GiveWay)
public:
    // ---- settings
    float lookAhead = 14;  // metres of road watched ahead of the nose
    float stopGap = 2.5f;  // a car stands this far short of what is in its way
    float margin = 0.6f;   // the road watched is the car's width plus this much each side
    float pickUp = 0.6f;   // pace gained per second once the way is clear (0 to full in 1/pickUp s)

    // ---- readouts, for scripts and tests
    bool waiting = false;  // something is in its way: it is slowing or standing
    float clearAhead = 0;  // metres of free road ahead of the nose, up to lookAhead
    float pace = 1;        // share of its path's speed it drives at

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The free road ahead of this car, up to `lookAhead`, given the footprint of one thing on the
    // road: its centre and half extents along its own right and forward axes (flat, unit length).
    float clearance(tb::Vec3 centre, tb::Vec3 right, tb::Vec3 forward, float halfWidth, float halfLength) const;

private:
    LerpPathScript* path_ = nullptr;
    tb::BoxCollider* box_ = nullptr;
    const GiveWay* waitingFor_ = nullptr;  // the car it stands behind, if any
    // The free road ahead, and the car it is waiting for (null: none, or the bus).
    float look(const GiveWay*& blocker) const;
};
