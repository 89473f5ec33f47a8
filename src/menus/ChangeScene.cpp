/*
 * Loads scene "2" from Awake through Load2ndPart, which is also registered as an operation.
 */
#include "menus/ChangeScene.hpp"

#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(ChangeScene) { TB_OP(Load2ndPart); }

void ChangeScene::Awake() { Load2ndPart("2"); }

void ChangeScene::Load2ndPart(std::string name) { object()->engine().loadScene(name, true); }
