#pragma once
// A spinner: turns its object 10 degrees clockwise every frame (faster at higher frame rates).
#include "platform/core/Component.hpp"

class RotateBar : public tb::Component {
    TB_COMPONENT(RotateBar)
public:
    static constexpr float kDegreesPerFrame = -10.0f;
    void Update() override;
};
