#include "menus/LoadingScreen.hpp"

#include "platform/core/Formats.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(LoadingScreen) {
    TB_FIELD(loadPercent);
    TB_FIELD(startperscent);
    TB_FIELD(_LoadingPanel);
    TB_FIELD(no);
    TB_OP(LoadingScreenOn);
    TB_OP(OnLoadingComplete);
}

void LoadingScreen::Awake() {
    if (instance) {
        // A later scene's copy gives way to the one already kept. Its object stays in its own
        // scene: keeping it would carry that scene's whole tree along.
        object()->engine().destroy(this);
        return;
    }
    instance = this;
    object()->engine().keepAcrossLoads(object());
}

void LoadingScreen::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LoadingScreen::LoadingScreenOn() {
    no = 0;
    if (loadPercent) loadPercent->SetText(fmtx::percent(int(no)));
    if (_LoadingPanel) _LoadingPanel->SetActive(true);
}

void LoadingScreen::OnLoadingComplete(bool on) {
    startperscent = false;
    no = 0;
    if (_LoadingPanel) _LoadingPanel->SetActive(on);
}
