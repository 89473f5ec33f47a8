#pragma once
// A marker for objects whose lerp path is a camera move. Nothing looks for it.
#include "platform/core/Component.hpp"

class LerpCameraAnimation : public tb::Component {
    TB_COMPONENT(LerpCameraAnimation)
};
