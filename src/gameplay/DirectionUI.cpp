#include "gameplay/DirectionUI.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <string>

using namespace tb;

void DirectionUI::Awake() { instance = this; }

void DirectionUI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void DirectionUI::OffAllDirections() {
    setActive(Right, false);
    setActive(Left, false);
    setActive(Straight, false);
    setActive(DirectionsContainer, false);
    if (_Distance) setActive(_Distance->gameObject(), false);
}

void DirectionUI::ShowRightDirectio(int distance) { showTurn(Right, distance); }

void DirectionUI::ShowLeftDirection(int distance) { showTurn(Left, distance); }

void DirectionUI::showTurn(SceneObject* shown, int distance) {
    if (turnOff) {
        OffAllDirections();
        return;
    }
    setActive(DirectionsContainer, true);
    setActive(Right, shown == Right);
    setActive(Left, shown == Left);
    setActive(Straight, false);
    SetDistance(distance);
}

void DirectionUI::ShowStraightDirection() {
    if (turnOff) {
        OffAllDirections();
        return;
    }
    setActive(DirectionsContainer, true);
    setActive(Right, false);
    setActive(Left, false);
    setActive(Straight, true);
    // Going straight on, the distance to the junction tells the driver nothing.
    if (_Distance) setActive(_Distance->gameObject(), false);
}

void DirectionUI::SetDistance(int distance) {
    // Close to the junction the driver needs the road, not the icon; the label still shows this
    // last value for the frame that decided it.
    if (distance <= 7) turnOff = true;
    if (_Distance) {
        setActive(_Distance->gameObject(), true);
        _Distance->text = std::to_string(distance) + " m";
    }
}

void DirectionUI::TotalDistance(int tDistance) {
    if (_TotalDistance) _TotalDistance->text = std::to_string(tDistance) + " m";
}

TB_REGISTER_TYPE(DirectionUI) {
    t.field("Right", &DirectionUI::Right);
    t.field("Left", &DirectionUI::Left);
    t.field("Straight", &DirectionUI::Straight);
    t.field("DirectionsContainer", &DirectionUI::DirectionsContainer);
    t.field("_Distance", &DirectionUI::_Distance);
    t.field("_TotalDistance", &DirectionUI::_TotalDistance);
    t.field("turnOff", &DirectionUI::turnOff);
    t.op("OffAllDirections", &DirectionUI::OffAllDirections);
    t.op("ShowRightDirectio", &DirectionUI::ShowRightDirectio);
    t.op("ShowLeftDirection", &DirectionUI::ShowLeftDirection);
    t.op("ShowStraightDirection", &DirectionUI::ShowStraightDirection);
    t.op("SetDistance", &DirectionUI::SetDistance);
    t.op("TotalDistance", &DirectionUI::TotalDistance);
}
