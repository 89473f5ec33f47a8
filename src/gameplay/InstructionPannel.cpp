/*
 * Fills the mission panel from the stored mode and level each time it is enabled, then closes it
 * through TapToC, called directly or by the Delay that Start schedules. TapToC sets _ischeck,
 * which turns a later Delay into a no-op. Only Delay calls setCanControl; TapToC by itself leaves
 * the bus's control as it was.
 */
#include "gameplay/InstructionPannel.hpp"

#include "gameplay/Mode.hpp"
#include "gameplay/VehicleLink.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <string>

using namespace tb;

namespace {
void setText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void InstructionPannel::OnEnable() {
    int m = Playerprefz::getCurrentMode();
    int level = Playerprefz::getCurrentLevel();
    log(std::to_string(m));
    // The panel may come to life before the gameplay manager and the level set have put a broken
    // store right; it names what will be played: parking for an unknown mode, one of the ten levels.
    if (!isPlayableMode(m)) m = int(Mode::ParkingMode);
    // Levels count from 0 and missions from 1: with ten levels, a stored 12 becomes 9 and reads
    // "Mission No 10". Only the local copies are corrected; the store is not written here.
    level = std::clamp(level, 0, Playerprefz::kLevelsPerMode - 1);
    if (m >= 0 && m < int(Instructions.size())) setText(InstructionText, Instructions[size_t(m)]);
    switch (Mode(m)) {
        case Mode::ParkingMode:
            setText(ModeNameText, "PARKING MODE");
            setText(MissionNoText, "Mission No " + std::to_string(level + 1));
            break;
        case Mode::FreeMode:
            setText(ModeNameText, "FREE MODE");
            setText(MissionNoText, "");
            break;
        case Mode::pickNdrop:
            setText(ModeNameText, "PICK & DROP MODE");
            setText(MissionNoText, "Mission No " + std::to_string(level + 1));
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
