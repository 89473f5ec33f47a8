#pragma once
// How a scene's world looks around its objects: ambient light, fog and the sky. One per scene;
// the renderer uses the first active one, or these defaults (a clear day) when there is none.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace tb {

class RenderSettings : public Component {
    TB_COMPONENT(RenderSettings)
public:
    Color ambientColor{0.5f, 0.55f, 0.62f, 1.0f};
    bool fog = true;
    Color fogColor{0.76f, 0.85f, 0.93f, 1.0f};
    float fogStart = 60.0f;  // metres from the camera where fog begins
    float fogEnd = 300.0f;   // and where it hides everything
    Color skyTopColor{0.30f, 0.55f, 0.88f, 1.0f};
    Color skyHorizonColor{0.76f, 0.85f, 0.93f, 1.0f};
    bool shadowBlobs = true;
};

}  // namespace tb
