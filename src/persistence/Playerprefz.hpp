#pragma once
// The game's one way into saved progress: current mode and level, the unlock frontier of each
// mode, cash, the current bus and the owned buses. It also holds the game-state flags that the
// menu, the driving scene and the result panel hand to each other across scene loads.
//
// Buses are called guns here ("STR_GunPurchase", getCurrrentGun): the names stay as they are,
// since saved stores already use them.
#include "platform/core/PerEngine.hpp"

#include <string>

class Playerprefz {
public:
    // Preference keys. Composed keys append the number in plain decimal ("LVL_Unlocked2").
    static inline const std::string LVL_Current = "LVL_Current";
    static inline const std::string LVL_Unlocked = "LVL_Unlocked";
    static inline const std::string MODE_Current = "MODE_Current";
    static inline const std::string CASH_TOTAL = "CASH_TOTAL";
    static inline const std::string STR_CurrentGun = "STR_CurrrentGun";  // three r, as saved
    static inline const std::string STR_Gun = "STR_GunPurchase";

    // Levels in each mode (the menu's level buttons, each mode's level set in the driving scene)
    // and buses in the garage.
    static constexpr int kLevelsPerMode = 10;
    static constexpr int kGarageBuses = 6;

    // Stored settings. The values are numbered across the three keys, as saved stores hold them.
    static inline const std::string SET_Music = "SoundOn";
    static inline const std::string SET_Sfx = "AudioSfx";
    static inline const std::string SET_Steering = "Steering";
    static constexpr int VAL_MusicOn = 1, VAL_MusicOff = 2;
    static constexpr int VAL_SfxOn = 3, VAL_SfxOff = 4;
    static constexpr int VAL_SteeringWheel = 5, VAL_SteeringButtons = 6;
    // How quickly the keys and on-screen controls steer, in percent of the steering as built: an
    // integer from 50 to 150, 100 when absent (a stored value out of range reads as its nearest end).
    static inline const std::string SET_SteeringSensitivity = "SteeringSensitivity";
    static constexpr int kSensitivityMin = 50, kSensitivityMax = 150, kSensitivityBuilt = 100;

    // Scene names.
    static inline const std::string SCN_Gameplay1 = "1";
    static inline const std::string SCN_MainMenu = "MainMenu";
    static inline const std::string SCN_RewardScene = "reward";  // never loaded, only compared

    // Game-state flags: process-wide, never reset by a scene load.
    static inline tb::PerEngine<bool> RandomMode{false};  // a random-mode run never unlocks a level
    static inline tb::PerEngine<bool> GameCompleted{false};
    static inline tb::PerEngine<bool> PassengerPicked{false};  // passengers walk out of the bus, not in
    static inline tb::PerEngine<int> No_passengers{0};
    static inline tb::PerEngine<bool> NextLevel{false};
    static inline tb::PerEngine<float> CurrentTimeScale{1.0f};  // what resuming the game restores

    // Back to the values the process starts with (tests).
    static void resetFlags();

    static int getCurrentLevel();
    // Also re-enables the main menu's bottom-bar animator when the menu is loaded.
    static void setCurrentLevel(int i);
    static int getCurrentMode();
    // Stores the mode, moves the current level to that mode's frontier and leaves the menu's
    // bottom-bar animator disabled until a level is chosen. Only the main menu calls it.
    static void setCurrentMode(int i);

    // The highest level index of the mode the player may start.
    static int getUnlockedLevel(int _CurrentMode);
    // How many of the first totalLevels levels are playable.
    static int getTotalUnlockedLevel(int _CurrentMode, int totalLevels);
    // Called when a level is completed: opens the next level unless it already was.
    static void setUnlockNextLevel();

    static int getTotalCash();
    // Neither checks nor clamps: the total may go negative (a fuel bill larger than the cash).
    static void AddinTotalCash(int Cash);
    static void RemoveinTotalCash(int Cash);

    static int getCurrrentGun();
    static void setCurrrentGun(int Guno);
    // 1 when owned; callers compare with 1.
    static int getGunPurchased(int Guno);
    static void setGunPurchased(int Guno);

    static int getSteeringSensitivity();
    // Stores the sensitivity, kept within its range.
    static void setSteeringSensitivity(int percent);

    // Remembers the game time scale, so pausing can set it to 0 and resuming put it back.
    static void SetTimeScale();
    static float GetTimeScale();
};
