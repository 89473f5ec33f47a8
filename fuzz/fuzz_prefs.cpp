// The saved preferences: whatever decodes must encode and decode again to the same values, to the
// bit, and encoding those must give the same text.
#include "platform/prefs/PrefFile.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {
// Walks both maps in step, so equal sizes must be checked first. Comparing the variant index
// before the value ensures that std::get<float> below finds a float.
bool sameBits(const tb::prefs::Values& a, const tb::prefs::Values& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index()) return false;
        // Floats are compared as bits because == would reject a NaN that survived intact and would
        // accept 0.0 in place of -0.0.
        if (auto* f = std::get_if<float>(&ia->second)) {
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(ib->second)))
                return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = tb::prefs::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first.readable) return 0;
    const std::string text = tb::prefs::encode(first.values);
    const auto second = tb::prefs::decode(text);
    // The first decode may have dropped bad entries from the input, but text written by encode
    // must yield none.
    if (!second.readable || !second.badEntries.empty() || !sameBits(first.values, second.values)) {
        std::fprintf(stderr, "prefs did not survive encode and decode:\n%s\n", text.c_str());
        // The trap turns a wrong result into a crash, which the fuzzer records with its input.
        __builtin_trap();
    }
    if (tb::prefs::encode(second.values) != text) __builtin_trap();
    return 0;
}
