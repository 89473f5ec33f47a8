#pragma once
// Sits on an inactive level-loading object; loads `sceneName` 4 s of game time after the object
// first becomes active. Callers set `sceneName` before they activate it.
#include "platform/core/Component.hpp"

#include <string>

class LoadingGame : public tb::Component {
    TB_COMPONENT(LoadingGame)
public:
    std::string sceneName;

    static constexpr float kDelaySeconds = 4.0f;

    void Start() override;
    tb::Routine Load();
};
