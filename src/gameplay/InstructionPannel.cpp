#include "gameplay/InstructionPannel.hpp"

#include "gameplay/Mode.hpp"
#include "gameplay/VehicleLink.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <string>

using namespace tb;

namespace {
void setText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
// "Mission No " followed by the level's number, in the language in use.
void setMission(Text* t, int level) {
    if (t) t->compose([level] { return tr("Mission No ") + std::to_string(level + 1); });
}
}  // namespace

void InstructionPannel::OnEnable() {
    int m = Playerprefz::getCurrentMode();
    int level = Playerprefz::getCurrentLevel();
    log(std::to_string(m));
    // The panel may come to life before the gameplay manager and the level set have put a broken
    // store right; it names what will be played: parking for an unknown mode, one of the ten levels.
    if (!isPlayableMode(m)) m = int(Mode::ParkingMode);
    level = std::clamp(level, 0, Playerprefz::kLevelsPerMode - 1);
    if (m >= 0 && m < int(Instructions.size())) setText(InstructionText, Instructions[size_t(m)]);
    switch (Mode(m)) {
        case Mode::ParkingMode:
            setText(ModeNameText, N_("PARKING MODE"));
            setMission(MissionNoText, level);
            break;
        case Mode::FreeMode:
            setText(ModeNameText, N_("FREE MODE"));
            setText(MissionNoText, "");
            break;
        case Mode::pickNdrop:
            setText(ModeNameText, N_("PICK & DROP MODE"));
            setMission(MissionNoText, level);
            break;
        default: break;
    }
}

void InstructionPannel::Start() { Invoke("Delay", 4.0f); }

void InstructionPannel::TapToC() {
    if (SignalPannel) SignalPannel->SetActive(true);
    object()->SetActive(false);
    _ischeck = true;
}

void InstructionPannel::Delay() {
    // Without the _ischeck test, the timer would activate SignalPannel a second time after a tap
    // had already closed this panel.
    if (_FirstCheck || _ischeck) return;
    TapToC();
    VehicleLink::setCanControl(true);
}

TB_REGISTER_TYPE(InstructionPannel) {
    TB_FIELD(ModeNameText);
    TB_FIELD(MissionNoText);
    TB_FIELD(InstructionText);
    TB_FIELD(SignalPannel);
    TB_FIELD(Instructions);
    TB_FIELD(DiaoLogPanel);
    TB_FIELD(_FirstCheck);
    TB_FIELD(_ischeck);
    TB_OP(TapToC);
    TB_OP(Delay);
}
