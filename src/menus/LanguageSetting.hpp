#pragma once
// The language row of the settings: its label names the language in use (in that language's own
// words), and its buttons step through the choices; each step switches every text of the game at
// once and is remembered.
#include "platform/core/Component.hpp"

#include <string>

namespace tb {
class Text;
}

class LanguageSetting : public tb::Component {
    TB_COMPONENT(LanguageSetting)
public:
    tb::Text* label = nullptr;

    void OnEnable() override;

    void Next();
    void Previous();
    // A language by its code ("de"), or "device" for the device's own language.
    void Choose(const std::string& code);

private:
    void step(int by);
    void show();
};
