#pragma once
// The game modes, stored as a 32-bit integer under "MODE_Current". The values are saved on players'
// devices: never renumber them.
enum class Mode : int {
    ParkingMode = 0,
    FreeMode = 1,
    pickNdrop = 2,
};

// Modes a run can be played in; a stored value outside them is played as parking mode.
inline bool isPlayableMode(int m) { return m >= int(Mode::ParkingMode) && m <= int(Mode::pickNdrop); }
