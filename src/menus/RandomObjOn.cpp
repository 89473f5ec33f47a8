/*
 * Draws one index from the whole list and activates that object; an empty list is left alone.
 */
#include "menus/RandomObjOn.hpp"

#include "platform/core/Random.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(RandomObjOn) { TB_FIELD(ParkingCars); }

void RandomObjOn::Awake() {
    if (ParkingCars.empty()) return;
    setActive(ParkingCars[size_t(Random::Range(0, int(ParkingCars.size())))], true);
}
