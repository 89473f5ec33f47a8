#include "menus/LoadingGame.hpp"

#include "platform/scene/Register.hpp"

using namespace tb;

TB_REGISTER_TYPE(LoadingGame) { TB_FIELD(sceneName); }

void LoadingGame::Start() { StartCoroutine(Load()); }

Routine LoadingGame::Load() {
    // Game time: a paused game does not leave its scene until the time scale is back.
    co_await WaitForSeconds{kDelaySeconds};
    // The name is read now, not at activation: callers may still change it.
    object()->engine().loadScene(sceneName);
}
