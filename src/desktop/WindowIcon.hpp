#pragma once
// The game's icon as a PNG, rendered from packaging/icons/townbus.svg when the game is built and
// compiled in, so the window always shows the same picture the desktop entry does.
#include <span>

namespace tb {

std::span<const unsigned char> windowIconPng();

}  // namespace tb
