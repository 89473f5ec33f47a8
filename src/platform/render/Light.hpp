#pragma once
// The sun: a directional light shining along its object's +Z. The renderer uses the first
// active one.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace tb {

class Light : public Component {
    TB_COMPONENT(Light)
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 0.75f;
};

}  // namespace tb
