/*
 * Orbits the camera around Holder while a mouse button is held and zooms with the scroll wheel.
 * LateUpdate changes the angles and distance, and place() turns them into a pose, so the transform
 * is written only after a drag or a zoom.
 */
#include "menus/CameraHolder.hpp"

#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>

using namespace tb;

TB_REGISTER_TYPE(CameraHolder) {
    TB_FIELD(Holder);
    TB_FIELD(currDistance);
    TB_FIELD(xRotate);
    TB_FIELD(yRotate);
    TB_FIELD(yMinLimit);
    TB_FIELD(yMaxLimit);
    TB_FIELD(prevDistance);
    TB_FIELD(x);
    TB_FIELD(y);
}

void CameraHolder::Start() {
    const Vec3 e = transform().eulerAngles();
    // The names follow the mouse axes, not the Euler axes: x holds the yaw and y the pitch.
    x = e.y;
    y = e.x;
}

float CameraHolder::ClampAngle(float angle, float min, float max) {
    // Takes off one full turn before clamping, so 370 becomes 10.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void CameraHolder::place() {
    const Quat rotation = eulerToQuat(Vec3(y, x, 0));
    transform().setRotation(rotation);
    // Backing off along the rotated z axis keeps Holder straight ahead of the camera.
    if (Holder) transform().setPosition(Holder->position() + rotation * Vec3(0, 0, -currDistance));
}

void CameraHolder::LateUpdate() {
    if (currDistance < kMinDistance) currDistance = kMinDistance;
    currDistance -= Input::getAxis("Mouse ScrollWheel") * 20;

    if (Holder && (Input::getMouseButton(0) || Input::getMouseButton(1))) {
        const float dpi = Screen::dpi();
        // Keeps the corner's physical size on dense screens: 400 dpi doubles it in pixels.
        const float scale = dpi < 200 ? 1.0f : dpi / 200.0f;
        const glm::vec2 p = Input::mousePosition();  // from the top-left corner
        if (p.x <= kCornerWidth * scale && p.y <= kCornerHeight * scale) return;
        Input::setCursorVisible(false);
        Input::setCursorLockState(CursorLockMode::Locked);
        x += Input::getAxis("Mouse X") * xRotate * 0.02f;
        y -= Input::getAxis("Mouse Y") * yRotate * 0.02f;
        y = ClampAngle(y, yMinLimit, yMaxLimit);
        place();
    } else {
        Input::setCursorVisible(true);
        Input::setCursorLockState(CursorLockMode::None);
    }
    if (prevDistance != currDistance) {
        prevDistance = currDistance;
        place();
    }
}
