/*
 * Enters the menu's component types in the caller's TypeRegistry and adds the menu scene's rules
 * in the same call, so that both arrive together.
 */
#include "menus/RegisterTypes.hpp"

#include "menus/BusSelection.hpp"
#include "menus/CamRoate.hpp"
#include "menus/CameraHolder.hpp"
#include "menus/ChangeScene.hpp"
#include "menus/GradientText.hpp"
#include "menus/LanguageSetting.hpp"
#include "menus/LoadingGame.hpp"
#include "menus/LoadingScreen.hpp"
#include "menus/MainMenuController.hpp"
#include "menus/MenuSceneRules.hpp"
#include "menus/Mode_Level.hpp"
#include "menus/OnShow.hpp"
#include "menus/RandomObjOn.hpp"
#include "menus/RotateBar.hpp"
#include "menus/ScreenLoading.hpp"
#include "menus/ShowroomBus.hpp"
#include "menus/SplashScreen.hpp"
#include "menus/policypannel.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerMenuTypes(TypeRegistry& types) {
    // Takes no registry: the rules go in through addSceneRule and addContentRule, and a second
    // call of this function would add them again.
    menu_rules::addMenuRules();
    // A further component type needs its header included above as well as a line in this list.
    registerType<LoadingGame>(types);
    registerType<LanguageSetting>(types);
    registerType<LoadingScreen>(types);
    registerType<ChangeScene>(types);
    registerType<ScreenLoading>(types);
    registerType<SplashScreen>(types);
    registerType<MainMenuController>(types);
    registerType<BusSelection>(types);
    registerType<CamRoate>(types);
    registerType<CameraHolder>(types);
    registerType<GradientText>(types);
    registerType<Mode_Level>(types);
    registerType<OnShow>(types);
    registerType<RandomObjOn>(types);
    registerType<RotateBar>(types);
    registerType<ShowroomBus>(types);
    registerType<policypannel>(types);
}

}  // namespace tb
