#include "menus/MainMenuController.hpp"

#include "menus/LoadingScreen.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Formats.hpp"
#include "platform/device/Application.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(MainMenuController) {
    t.field("Txt_Cashbar", &MainMenuController::Txt_Cashbar);
    t.field("BottomBar", &MainMenuController::BottomBar);
}

void MainMenuController::Start() {
    Application::sleepTimeout = Application::kSleepNeverTimeout;
    AudioListener::setVolume(kMenuVolume);
    if (LoadingScreen::instance) LoadingScreen::instance->OnLoadingComplete(false);
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_PlayBG_music(_AudioManagerF::BGscreen::MainMenu);
    Application::targetFrameRate = 60;
}

void MainMenuController::Update() {
    if (!Txt_Cashbar) return;
    // The grouped format prints nothing for zero; the bar shows "0" instead.
    const int cash = Playerprefz::getTotalCash();
    Txt_Cashbar->setText(cash != 0 ? fmtx::groupedInt(cash) : "0");
}
