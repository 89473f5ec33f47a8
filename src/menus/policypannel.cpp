/*
 * Lets a button's authored call pass its link to Application::OpenURL.
 */
#include "menus/policypannel.hpp"

#include "platform/device/Application.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(policypannel) { TB_OP(openlink); }

void policypannel::openlink(std::string url) { Application::OpenURL(url); }
