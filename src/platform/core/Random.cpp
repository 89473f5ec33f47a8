/*
 * Turns draws from one process-wide generator, which starts from a fixed seed, into ranges and
 * fractions.
 */
#include "platform/core/Random.hpp"

#include <random>
#include <sstream>

namespace tb {

namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g(0x7B05u);
    return g;
}
uint64_t next() { return gen()(); }
}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened first, since hi - lo can overflow int. For Range(-2, 3) the span is 5, and a draw of
    // 12 gives -2 + 2 = 0.
    const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(next() % span));
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return float(lo + (hi - lo) * (double(next() >> 11) / 9007199254740991.0));
}

uint64_t Random::next64() { return next(); }

std::string Random::saveState() {
    std::ostringstream out;
    out << gen();
    return out.str();
}

bool Random::restoreState(const std::string& state) {
    std::istringstream in(state);
    // Parsed into a separate generator, so text that fails leaves the running one untouched.
    std::mt19937_64 g;
    in >> g;
    if (in.fail()) return false;
    gen() = g;
    return true;
}

float Random::value() { return float(double(next() >> 11) / 9007199254740991.0); }

}  // namespace tb
