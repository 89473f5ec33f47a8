#pragma once
// A progress bar on a loading panel that fills one step per second while the panel is shown.
#include "platform/core/Component.hpp"

namespace tb {
class Slider;
}

class ScreenLoading : public tb::Component {
    TB_COMPONENT(ScreenLoading)
public:
    tb::Slider* LoadingSlider = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    tb::Routine Progress();
};
