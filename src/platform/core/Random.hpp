#pragma once
// Uniform random numbers; every draw in the game comes from here so --seed repeats a run.
#include <cstdint>
#include <string>

namespace tb {

struct Random {
    static void seed(uint64_t s);
    // [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    // A fresh 64-bit draw, for seeding something else from this source.
    static uint64_t next64();
    // The generator's whole state as text, and back (a replay in the same process leaves the
    // game's draws where they were). False when the text is no state.
    static std::string saveState();
    static bool restoreState(const std::string& state);
};

}  // namespace tb
