#pragma once
// Something a canvas draws: an image or a text. The colour tints it; raycastTarget makes it catch
// taps (which then go to the nearest button or slider at or above it, and stop there).
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

namespace tb {

class Graphic : public Component {
public:
    TB_ABSTRACT_COMPONENT(Graphic)
    Color color = Color::white();
    bool raycastTarget = true;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace tb
