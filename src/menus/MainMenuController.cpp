#include "menus/MainMenuController.hpp"

#include "menus/LoadingScreen.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/device/Application.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(MainMenuController) { t.field("BottomBar", &MainMenuController::BottomBar); }

void MainMenuController::Start() {
    Application::sleepTimeout = Application::kSleepNeverTimeout;
    AudioListener::setVolume(kMenuVolume);
    if (LoadingScreen::instance) LoadingScreen::instance->OnLoadingComplete(false);
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_PlayBG_music(_AudioManagerF::BGscreen::MainMenu);
    Application::targetFrameRate = 60;
}
