// The sprite sheet file: parsed, checked and packed.
#include "app/Registration.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/SpriteSheet.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// The game's component types, registered once as the game registers them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tb::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tb::SpriteSheet sheet =
            tb::SpriteSheet::parse(std::string(reinterpret_cast<const char*>(data), size), "sheet.json");
        for (const auto& s : sheet.sprites)
            if (s.x < 0 || s.y < 0 || s.x + s.width > sheet.width || s.y + s.height > sheet.height) __builtin_trap();
    } catch (const tb::ContentError&) {}
    return 0;
}
