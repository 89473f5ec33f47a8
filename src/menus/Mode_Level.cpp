#include "menus/Mode_Level.hpp"

#include "platform/core/Formats.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(Mode_Level) {
    t.field("currentMode", &Mode_Level::currentMode);
    t.field("ActiveForLevel", &Mode_Level::ActiveForLevel);
    t.field("LevelNo", &Mode_Level::LevelNo);
    t.field("txt_lvlno", &Mode_Level::txt_lvlno);
}

void Mode_Level::Awake() {
    if (ActiveForLevel && txt_lvlno) txt_lvlno->setText(fmtx::twoDigits(LevelNo + 1));
}
