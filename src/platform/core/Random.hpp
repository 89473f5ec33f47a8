#pragma once
// Uniform random numbers; every draw in the game comes from here so --seed repeats a run.
#include <cstdint>

namespace tb {

struct Random {
    static void seed(uint64_t s);
    // [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
};

}  // namespace tb
