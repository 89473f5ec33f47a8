#include "persistence/Playerprefz.hpp"

#include "menus/MainMenuController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <algorithm>
#include <cstdint>

namespace {

tb::PrefStore& prefs() { return tb::PrefStore::current(); }

std::string composed(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// The menu's bottom bar, when the main menu is loaded; in any other scene there is none.
tb::Animator* menuBottomBar() {
    tb::Engine* engine = tb::Engine::current();
    if (!engine) return nullptr;
    auto* menu = engine->findObjectOfType<MainMenuController>();
    return menu && menu->BottomBar ? menu->BottomBar->GetComponent<tb::Animator>() : nullptr;
}

// Cash has no bounds; at the ends of the 32-bit range it wraps instead of being undefined.
int wrappingAdd(int a, int b) { return int(std::uint32_t(a) + std::uint32_t(b)); }
int wrappingSub(int a, int b) { return int(std::uint32_t(a) - std::uint32_t(b)); }

}  // namespace

void Playerprefz::resetFlags() {
    RandomMode = false;
    GameCompleted = false;
    PassengerPicked = false;
    No_passengers = 0;
    NextLevel = false;
    CurrentTimeScale = 1.0f;
}

int Playerprefz::getCurrentLevel() { return prefs().GetInt(LVL_Current, 0); }

void Playerprefz::setCurrentLevel(int i) {
    prefs().SetInt(LVL_Current, i);
    if (tb::Animator* bar = menuBottomBar()) bar->setEnabled(true);
}

int Playerprefz::getCurrentMode() { return prefs().GetInt(MODE_Current, 0); }

void Playerprefz::setCurrentMode(int i) {
    prefs().SetInt(MODE_Current, i);
    tb::log("Working");
    // A new mode starts at its frontier; the bar comes back once a level is chosen.
    setCurrentLevel(getUnlockedLevel(i));
    if (tb::Animator* bar = menuBottomBar()) bar->setEnabled(false);
}

int Playerprefz::getUnlockedLevel(int _CurrentMode) { return prefs().GetInt(composed(LVL_Unlocked, _CurrentMode), 0); }

int Playerprefz::getTotalUnlockedLevel(int _CurrentMode, int totalLevels) {
    // Level i is playable when it is not above the frontier: of 0..totalLevels-1 that is
    // 0..frontier, cut off at the number of levels.
    const int frontier = getUnlockedLevel(_CurrentMode);
    if (totalLevels <= 0 || frontier < 0) return 0;
    return frontier >= totalLevels - 1 ? totalLevels : frontier + 1;
}

void Playerprefz::setUnlockNextLevel() {
    const int mode = getCurrentMode();
    const int unlocked = getUnlockedLevel(mode);
    const int current = getCurrentLevel();
    if (unlocked > current) {
        // Replaying an earlier level opens nothing new.
        tb::logf("Already Unlocked:{} Current LVL:{}", unlocked, current);
        return;
    }
    // No upper bound: finishing the last level stores a frontier equal to the level count.
    const int next = wrappingAdd(current, 1);
    prefs().SetInt(composed(LVL_Unlocked, mode), next);
    tb::logf("Unlocked Level :{}", next);
}

int Playerprefz::getTotalCash() { return prefs().GetInt(CASH_TOTAL, 0); }

void Playerprefz::AddinTotalCash(int Cash) { prefs().SetInt(CASH_TOTAL, wrappingAdd(Cash, getTotalCash())); }

void Playerprefz::RemoveinTotalCash(int Cash) { prefs().SetInt(CASH_TOTAL, wrappingSub(getTotalCash(), Cash)); }

int Playerprefz::getSteeringSensitivity() {
    return std::clamp(prefs().GetInt(SET_SteeringSensitivity, kSensitivityBuilt), kSensitivityMin, kSensitivityMax);
}

void Playerprefz::setSteeringSensitivity(int percent) {
    prefs().SetInt(SET_SteeringSensitivity, std::clamp(percent, kSensitivityMin, kSensitivityMax));
}

int Playerprefz::getCurrrentGun() { return prefs().GetInt(STR_CurrentGun, 0); }

void Playerprefz::setCurrrentGun(int Guno) { prefs().SetInt(STR_CurrentGun, Guno); }

int Playerprefz::getGunPurchased(int Guno) { return prefs().GetInt(composed(STR_Gun, Guno), 0); }

void Playerprefz::setGunPurchased(int Guno) { prefs().SetInt(composed(STR_Gun, Guno), 1); }

void Playerprefz::SetTimeScale() { CurrentTimeScale = tb::Time::timeScale(); }

float Playerprefz::GetTimeScale() { return CurrentTimeScale; }
