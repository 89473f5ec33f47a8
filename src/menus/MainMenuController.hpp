#pragma once
// The main menu scene's controller. For now it only carries the bottom bar's animator, which
// choosing a mode switches off and choosing a level switches back on (see Playerprefz).
#include "platform/core/Component.hpp"

namespace tb {
class Animator;
}

class MainMenuController : public tb::Component {
    TB_COMPONENT(MainMenuController)
public:
    tb::Animator* BottomBar = nullptr;
};
