#include "gameplay/BusArrow.hpp"

#include "gameplay/DirectionUI.hpp"
#include "platform/core/Transform.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void BusArrow::Awake() { instance = this; }

void BusArrow::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void BusArrow::SetTarget(Transform* target) { Target = target; }

void BusArrow::LateUpdate() { pointAtTarget(); }

void BusArrow::pointAtTarget() {
    if (!Target) return;
    Vec3 at = Target->position();
    at.y = transform().position().y;
    transform().lookAt(at);
}

void BusArrow::CheckWay() {
    DirectionUI* ui = DirectionUI::instance;
    if (dontuseTargetDirection) {
        if (ui) ui->OffAllDirections();
        return;
    }
    pointAtTarget();
    // The arrow rides on the bus, so its own turn is the target's bearing from the bus's heading
    // (a positive turn is to the right).
    const float y = transform().localEulerAngles().y;
    if (!ui) return;
    if (y > 20 && y < 200) ui->ShowRightDirectio(_Distance);
    else if (y > 200 && y < 340) ui->ShowLeftDirection(_Distance);
    else ui->ShowStraightDirection();
}

TB_REGISTER_TYPE(BusArrow) {
    TB_FIELD(Target);
    TB_FIELD(_Distance);
    TB_FIELD(dontuseTargetDirection);
    TB_OP(SetTarget);
    TB_OP(CheckWay);
}
