#pragma once
// Marks a lerp path point. It has no behaviour; the point authoring finds points by it.
#include "platform/core/Component.hpp"

class LerpPointData : public tb::Component {
    TB_COMPONENT(LerpPointData)
};
