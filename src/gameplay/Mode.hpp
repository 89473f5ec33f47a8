#pragma once
// The game modes, stored as a 32-bit integer under "MODE_Current". The values are saved on players'
// devices: never renumber them.
enum class Mode : int {
    ParkingMode = 0,
    FreeMode = 1,
    pickNdrop = 2,
};
