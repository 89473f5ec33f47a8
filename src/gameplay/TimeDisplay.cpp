#include "gameplay/TimeDisplay.hpp"

#include "persistence/Playerprefz.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

using namespace tb;

TB_REGISTER_TYPE(TimeDisplay) {
    TB_FIELD(AllLevels);
    TB_FIELD(AllButtons);
    TB_OP(CheckTime);
    TB_OP(CheckTime2);
}

namespace {
// The levels of a mode, plus the one past the end a finished mode's frontier points at.
constexpr int kAllLabelsPass = Playerprefz::kLevelsPerMode;
}  // namespace

void TimeDisplay::CheckTime() { fill({0, "TimeLevel", "_Parking_", "Level", "Time"}); }

void TimeDisplay::CheckTime2() { fill({2, "TimeLevel2", "_Modedrop_", "Level2", "Time2"}); }

void TimeDisplay::fill(const ModeKeys& keys) {
    PrefStore& prefs = PrefStore::current();
    auto stored = [&](int level) { return prefs.GetString(keys.prefix + std::to_string(level) + keys.suffix); };
    auto setLabel = [&](int i, const std::string& s) {
        if (i >= 0 && i < int(AllLevels.size()) && AllLevels[size_t(i)]) AllLevels[size_t(i)]->SetText(s);
    };
    const int labels = int(AllLevels.size());
    // Past the last label a pass changes nothing but what the first pass already did, so a huge
    // stored index (a damaged save) ends at the labels instead of spinning.
    for (int i = 0; i <= prefs.GetInt(keys.highest) && i <= std::max(labels - 1, 0); ++i) {
        const bool anyStored = prefs.HasKey(keys.anyStored);
        if (anyStored && Playerprefz::getUnlockedLevel(keys.mode) == labels) {
            // Every level finished: every label shows its level's time, or nothing.
            for (int j = 0; j <= kAllLabelsPass; ++j) setLabel(j, stored(j));
        } else if (anyStored) {
            setLabel(i, stored(i));
        } else {
            setLabel(i, kNoTime);
            prefs.SetInt(Playerprefz::SET_Steering, Playerprefz::VAL_SteeringButtons);
        }
    }
    const int frontier = Playerprefz::getUnlockedLevel(keys.mode);
    if (frontier != int(AllButtons.size()) && frontier >= 0 && frontier < int(AllButtons.size()))
        if (SceneObject* button = AllButtons[size_t(frontier)])
            if (auto* anim = button->GetComponent<Animator>()) anim->setEnabled(true);
}
