/*
 * Writes a level's number on its label at creation, one above the zero-based LevelNo, so 0 shows
 * as 01.
 */
#include "menus/Mode_Level.hpp"

#include "platform/core/Formats.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(Mode_Level) {
    TB_FIELD(currentMode);
    TB_FIELD(ActiveForLevel);
    TB_FIELD(LevelNo);
    TB_FIELD(txt_lvlno);
}

void Mode_Level::Awake() {
    if (ActiveForLevel && txt_lvlno) txt_lvlno->SetText(fmtx::twoDigits(LevelNo + 1));
}
