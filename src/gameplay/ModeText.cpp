/*
 * Chooses a label's text by the stored mode number whenever the component is enabled.
 */
#include "gameplay/ModeText.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

void ModeText::OnEnable() {
    const int m = Playerprefz::getCurrentMode();
    // The range tests come before the lookup, so a stored number without an entry never indexes
    // texts.
    if (!label || m < 0 || m >= int(texts.size()) || texts[size_t(m)].empty()) return;
    label->text = texts[size_t(m)];
}

TB_REGISTER_TYPE(ModeText) {
    TB_FIELD(label);
    TB_FIELD(texts);
}
