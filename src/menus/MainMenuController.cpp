#include "menus/MainMenuController.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/scene/Register.hpp"

TB_REGISTER_TYPE(MainMenuController) { t.field("BottomBar", &MainMenuController::BottomBar); }
