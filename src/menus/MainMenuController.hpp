#pragma once
// The main menu scene's controller. For now it runs the menu's audio and loading-screen start-up,
// keeps the cash bar up to date and carries the bottom bar's animator, which choosing a mode
// switches off and choosing a level switches back on (see Playerprefz). Mode and level screens,
// the garage and the switches come with the full menu.
#include "platform/core/Component.hpp"

namespace tb {
class Animator;
class Text;
}  // namespace tb

class MainMenuController : public tb::Component {
    TB_COMPONENT(MainMenuController)
public:
    tb::Text* Txt_Cashbar = nullptr;
    tb::Animator* BottomBar = nullptr;

    // The menu's sound level; the result panel leaves the listener at 0 when it loads the menu.
    static constexpr float kMenuVolume = 0.6f;

    void Start() override;
    // Cash refresh: the bar follows the stored total every frame.
    void Update() override;
};
