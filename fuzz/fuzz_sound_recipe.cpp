// A sound recipe: parsed, and short ones synthesised.
#include "platform/audio/SoundRecipe.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tb::SoundRecipe r =
            tb::parseSoundRecipe(std::string(reinterpret_cast<const char*>(data), size), "sound.json");
        // Long clips are fine but slow; the short ones reach every line of the synthesiser.
        double toneSeconds = 0;
        for (const auto& t : r.tones) toneSeconds += t.length;
        if (r.length <= 2 && toneSeconds <= 4) {
            const auto samples = tb::synthesize(r);
            if (samples.empty()) __builtin_trap();
        }
    } catch (const tb::SoundRecipeError&) {}
    return 0;
}
