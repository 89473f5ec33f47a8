/*
 * Sends one analytics event, then waits in a coroutine, so frames keep running until the main menu
 * scene is loaded.
 */
#include "menus/SplashScreen.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(SplashScreen) { (void)t; }

void SplashScreen::Start() {
    EngineAnalytics::CustomEvent("GameStarted");
    StartCoroutine(Splash());
}

Routine SplashScreen::Splash() {
    co_await WaitForSeconds{2};
    object()->engine().loadScene(Playerprefz::SCN_MainMenu);
}
