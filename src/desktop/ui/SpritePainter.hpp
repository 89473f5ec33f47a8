#pragma once
// Paints the sprite sheet from its shape recipes: anti-aliased circles, rings, rounded boxes,
// thick lines, polygons and stars, each added or cut out in order. The result is one RGBA image
// (straight alpha) laid out as the sheet's packing says; its top-left 2x2 pixels are white, for
// plain rectangles drawn from the same texture.
#include "platform/ui/SpriteSheet.hpp"

#include <cstdint>
#include <vector>

namespace tb {

struct SheetImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

SheetImage paintSpriteSheet(const SpriteSheet& sheet);
// The next mipmap level: half the size (at least 1), each pixel the rounded mean of its 2x2.
SheetImage halveImage(const SheetImage& image);
// One sprite on its own, `width` x `height` RGBA (tests and tools).
std::vector<uint8_t> paintSprite(const SpriteInfo& sprite);

}  // namespace tb
