#pragma once
// The first scene's controller: reports the game start, then opens the menu after 2 s.
#include "platform/core/Component.hpp"

class SplashScreen : public tb::Component {
    TB_COMPONENT(SplashScreen)
public:
    void Start() override;
    tb::Routine Splash();
};
