#include "menus/CamRoate.hpp"

#include "platform/input/Input.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>

using namespace tb;

TB_REGISTER_TYPE(CamRoate) {
    TB_FIELD(TouchRotateSpeed);
    TB_FIELD(cameraRotateSpeed);
    TB_FIELD(vehicleRoot);
    TB_FIELD(x);
    TB_FIELD(y);
}

void CamRoate::Start() {
    // Usually it sits on the main camera itself; finding it among every component each frame
    // would cost more than the rest of the menu's frame.
    camera_ = object()->GetComponent<Camera>();
    if (!camera_ || !object()->CompareTag("MainCamera")) camera_ = Camera::main();
}

void CamRoate::Update() {
    const float dt = Time::deltaTime();
    Camera* camera = camera_;
    auto easeView = [&] {
        if (camera) camera->fieldOfView = lerp(camera->fieldOfView, 60.0f, dt);
    };
    if (Input::touchCount() == 1) {
        const Touch& touch = Input::getTouch(0);
        if (touch.phase == TouchPhase::Moved) {
            const float swipe = std::clamp(touch.deltaPosition.x, -2.0f, 2.0f) * TouchRotateSpeed;
            x = lerp(x, swipe, 3 * dt);
            if (camera) camera->fieldOfView = std::clamp(camera->fieldOfView, 20.0f, 60.0f);
            easeView();
        }
        // A finger resting without moving holds the turn as it is.
    } else {
        x = lerp(x, cameraRotateSpeed * 0.05f, 3 * dt);
        easeView();
    }
    if (vehicleRoot) transform().rotateAround(vehicleRoot->position(), Vec3(0, 1, 0), x);
}
