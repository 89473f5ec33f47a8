#pragma once
// Gathers what the renderer needs from the engine's scene state, once per frame.
#include "desktop/gfx/SceneRenderer.hpp"

namespace tb {

class Engine;

// Fills `out` (reusing its storage) from the live, active components of `engine`.
void collectFrameScene(const Engine& engine, gfx::FrameScene& out);

}  // namespace tb
