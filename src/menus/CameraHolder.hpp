#pragma once
// An orbit camera: dragging with a mouse button held turns it around `Holder`, the wheel moves it
// nearer or farther (never starting a frame closer than 2). Drags that start in the top-left
// corner, where the UI sits, leave the camera alone.
#include "platform/core/Component.hpp"

namespace tb {
class Transform;
}

class CameraHolder : public tb::Component {
    TB_COMPONENT(CameraHolder)
public:
    tb::Transform* Holder = nullptr;
    float currDistance = 5;
    float xRotate = 250;
    float yRotate = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float prevDistance = 0;
    float x = 0;
    float y = 0;

    static constexpr float kMinDistance = 2.0f;
    // The UI's corner at up to 200 dpi, in pixels; larger on denser screens.
    static constexpr float kCornerWidth = 380.0f;
    static constexpr float kCornerHeight = 250.0f;

    void Start() override;
    void LateUpdate() override;
    static float ClampAngle(float angle, float min, float max);

private:
    void place();
};
