#pragma once
// A view into the world from its object's position, looking along the object's +Z. The renderer
// draws through the enabled camera of highest depth (the first one found wins a tie).
#include "platform/core/Component.hpp"

namespace tb {

class Engine;

class Camera : public Component {
    TB_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;

    // The camera the renderer will draw through, or nullptr.
    static Camera* rendering(const Engine& engine);
    // The camera tagged "MainCamera" that is active and enabled, else the rendering camera.
    static Camera* main();
};

}  // namespace tb
