#include "menus/ShowroomBus.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(ShowroomBus) {
    TB_FIELD(Buses);
    TB_OP(ShowCurrent);
}

void ShowroomBus::ShowCurrent() {
    int current = Playerprefz::getCurrrentGun();
    // A stored number outside the garage shows the first bus, as the driving scene drives it.
    if (current < 0 || current >= int(Buses.size())) current = 0;
    for (int i = 0; i < int(Buses.size()); ++i) setActive(Buses[size_t(i)], i == current);
}
