#pragma once
// The showroom camera of the menu: turns slowly around the bus on its own and follows a
// one-finger swipe; the field of view eases back to 60 degrees. Sits on the camera's object.
#include "platform/core/Component.hpp"

namespace tb {
class Camera;
class Transform;
}  // namespace tb

class CamRoate : public tb::Component {
    TB_COMPONENT(CamRoate)
public:
    float TouchRotateSpeed = 5;
    float cameraRotateSpeed = 5;
    tb::Transform* vehicleRoot = nullptr;
    float x = 0;  // the turn rate, degrees per frame
    float y = 0;

    void Start() override;
    void Update() override;

private:
    tb::Camera* camera_ = nullptr;  // the main camera, looked up once
};
