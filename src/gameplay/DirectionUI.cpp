/*
 * Switches the junction hint's icons and labels on and off. Both turn requests share one helper,
 * which shows the matching icon and then writes the distance, and that write sets turnOff once the
 * value is 7 or less. From then on each direction request only hides the hint; the methods here
 * set the flag but do not clear it.
 */
#include "gameplay/DirectionUI.hpp"

#include "platform/i18n/Language.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <string>

using namespace tb;

void DirectionUI::Awake() { instance = this; }

void DirectionUI::OnDestroy() {
    // A newer component may have taken over the pointer in its own Awake, so only the current
    // holder clears it.
    if (instance == this) instance = nullptr;
}

void DirectionUI::OffAllDirections() {
    setActive(Right, false);
    setActive(Left, false);
    setActive(Straight, false);
    setActive(DirectionsContainer, false);
    if (_Distance) setActive(_Distance->object(), false);
}

void DirectionUI::ShowRightDirectio(int distance) { showTurn(Right, distance); }

void DirectionUI::ShowLeftDirection(int distance) { showTurn(Left, distance); }

void DirectionUI::showTurn(SceneObject* shown, int distance) {
    if (turnOff) {
        OffAllDirections();
        return;
    }
    setActive(DirectionsContainer, true);
    // Both icons are set on each call, so changing from right to left needs no hide in between.
    setActive(Right, shown == Right);
    setActive(Left, shown == Left);
    setActive(Straight, false);
    // Comes last: 8 leaves the hints on, while 7 still shows this hint and makes the next request
    // hide it.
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
    if (_Distance) setActive(_Distance->object(), false);
}

void DirectionUI::SetDistance(int distance) {
    // Close to the junction the driver needs the road, not the icon; the label still shows this
    // last value for the frame that decided it.
    if (distance <= 7) turnOff = true;
    if (_Distance) {
        setActive(_Distance->object(), true);
        _Distance->text = trf(N_("{0} m"), {std::to_string(distance)});
    }
}

void DirectionUI::TotalDistance(int tDistance) {
    if (_TotalDistance) _TotalDistance->text = trf(N_("{0} m"), {std::to_string(tDistance)});
}

TB_REGISTER_TYPE(DirectionUI) {
    TB_FIELD(Right);
    TB_FIELD(Left);
    TB_FIELD(Straight);
    TB_FIELD(DirectionsContainer);
    TB_FIELD(_Distance);
    TB_FIELD(_TotalDistance);
    TB_FIELD(turnOff);
    TB_OP(OffAllDirections);
    TB_OP(ShowRightDirectio);
    TB_OP(ShowLeftDirection);
    TB_OP(ShowStraightDirection);
    TB_OP(SetDistance);
    TB_OP(TotalDistance);
}
