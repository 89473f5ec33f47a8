#include "menus/LoadingScreen.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(LoadingScreen) {
    t.field("loadPercent", &LoadingScreen::loadPercent);
    t.field("startperscent", &LoadingScreen::startperscent);
    t.field("_LoadingPanel", &LoadingScreen::_LoadingPanel);
    t.field("no", &LoadingScreen::no);
    t.op("LoadingScreenOn", &LoadingScreen::LoadingScreenOn);
    t.op("OnLoadingComplete", &LoadingScreen::OnLoadingComplete);
}

void LoadingScreen::Awake() {
    if (instance) {
        // A later scene's copy gives way to the one already kept. Its object stays in its own
        // scene: keeping it would carry that scene's whole tree along.
        gameObject()->engine().destroy(this);
        return;
    }
    instance = this;
    gameObject()->engine().dontDestroyOnLoad(gameObject());
}

void LoadingScreen::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LoadingScreen::LoadingScreenOn() {
    no = 0;
    if (loadPercent) loadPercent->setText(std::to_string(int(no)) + "%");
    if (_LoadingPanel) _LoadingPanel->SetActive(true);
}

void LoadingScreen::OnLoadingComplete(bool on) {
    startperscent = false;
    no = 0;
    if (_LoadingPanel) _LoadingPanel->SetActive(on);
}
