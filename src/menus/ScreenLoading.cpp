#include "menus/ScreenLoading.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/Slider.hpp"

using namespace tb;

TB_REGISTER_TYPE(ScreenLoading) { TB_FIELD(LoadingSlider); }

void ScreenLoading::OnEnable() {
    if (LoadingSlider) LoadingSlider->SetValue(0);
    StartCoroutine(Progress());
}

void ScreenLoading::OnDisable() {
    if (LoadingSlider) LoadingSlider->SetValue(0);
}

Routine ScreenLoading::Progress() {
    log("1");
    // A slider that tops out at 1 never gets past it, so this keeps ticking until the panel hides.
    while (LoadingSlider && LoadingSlider->value <= 1.0f) {
        co_await WaitForSeconds{1};
        if (!LoadingSlider) co_return;
        LoadingSlider->SetValue(LoadingSlider->value + 1.0f);
    }
}
