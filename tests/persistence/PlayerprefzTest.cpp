/*
 * Checks the game's saved progress: current mode and level, unlocked levels, cash, bought items
 * and a remembered time scale. The functions under test are static and take no store, so the
 * fixture installs an empty one as current before each test. Many tests write raw keys and read
 * them through the functions, or the reverse, which ties behaviour to the key names as well as the
 * values. Some calls also reach into the scene, where choosing a mode or a level switches the main
 * menu's bottom bar, so the fixture can build a small menu on its engine.
 */
#include "persistence/Playerprefz.hpp"

#include "menus/MainMenuController.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Time.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// A headless engine and an empty in-memory store as the current one, flags as at launch.
struct PlayerprefzTest : ::testing::Test {
    tb::Engine engine;
    tb::PrefStore store;
    // The log is shared by the whole process, so it is emptied here to let each test count only
    // its own lines.
    void SetUp() override {
        tb::PrefStore::setCurrent(&store);
        tb::Log::clear();
    }

    // The main menu: a controller whose bottom bar has an animator.
    tb::Animator* makeMenu() {
        auto* menu = engine.createObject("MainMenu");
        auto* bar = engine.createObject("BottomBar", menu);
        auto* anim = bar->AddComponent<tb::Animator>();
        // The controller finds the bar through this field, so it is linked by hand. The returned
        // animator is what the tests watch for being enabled or disabled.
        menu->AddComponent<MainMenuController>()->BottomBar = bar;
        return anim;
    }
    // Compares whole lines, so "Unlocked Level :1" is not counted when the log holds "Unlocked
    // Level :10".
    static int logCount(const std::string& line) {
        int n = 0;
        for (const auto& l : tb::Log::lines()) n += l == line;
        return n;
    }
};

TEST_F(PlayerprefzTest, AFreshStoreStartsAtTheBeginning) {
    EXPECT_EQ(Playerprefz::getCurrentMode(), 0);
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 0);
    for (int mode = 0; mode <= 2; ++mode) EXPECT_EQ(Playerprefz::getUnlockedLevel(mode), 0);
    EXPECT_EQ(Playerprefz::getTotalCash(), 0);
    EXPECT_EQ(Playerprefz::getCurrrentGun(), 0);
    // Only the value 1 means bought, so the check rules out 1 and leaves open what an absent key
    // reads as.
    for (int bus = 0; bus < 6; ++bus) EXPECT_NE(Playerprefz::getGunPurchased(bus), 1);
    EXPECT_FALSE(store.HasKey("privacy"));
    EXPECT_FALSE(store.dirty()) << "reading progress writes nothing";
}

// Saved stores must keep reading the same, so every operation must hit exactly these keys.
TEST_F(PlayerprefzTest, OperationsUseTheSavedKeyNames) {
    struct Case {
        const char* key;
        std::function<void()> write;
        int stored;
        std::function<int()> read;
    };
    const Case cases[] = {
        {"LVL_Current", [] { Playerprefz::setCurrentLevel(7); }, 7, Playerprefz::getCurrentLevel},
        {"MODE_Current", [] { Playerprefz::setCurrentMode(2); }, 2, Playerprefz::getCurrentMode},
        {"CASH_TOTAL", [] { Playerprefz::AddinTotalCash(100); }, 100, Playerprefz::getTotalCash},
        {"STR_CurrrentGun", [] { Playerprefz::setCurrrentGun(3); }, 3, Playerprefz::getCurrrentGun},
        {"STR_GunPurchase4", [] { Playerprefz::setGunPurchased(4); }, 1,
         [] { return Playerprefz::getGunPurchased(4); }},
        {"STR_GunPurchase-1", [] { Playerprefz::setGunPurchased(-1); }, 1,
         [] { return Playerprefz::getGunPurchased(-1); }},
    };
    for (const auto& c : cases) {
        // Clears what the previous case wrote, so each write starts from an empty store and cash
        // of 100 can only come from this case's addition.
        store.DeleteAll();
        c.write();
        // The default of -999 tells a missing key from a stored value.
        EXPECT_EQ(store.GetInt(c.key, -999), c.stored) << c.key;
        // Changing the raw key behind the function's back shows that the reader goes to the store
        // under the same name and does not return a remembered value.
        store.SetInt(c.key, 42);
        EXPECT_EQ(c.read(), 42) << c.key;
    }
    // Mode 2 reads 6 while mode 0 still reads 0, so the mode number is part of the key.
    store.SetInt("LVL_Unlocked2", 6);
    EXPECT_EQ(Playerprefz::getUnlockedLevel(2), 6);
    EXPECT_EQ(Playerprefz::getUnlockedLevel(0), 0);
    store.SetInt("LVL_Unlocked12", 3);
    EXPECT_EQ(Playerprefz::getUnlockedLevel(12), 3) << "composed keys carry the whole number";

    EXPECT_EQ(Playerprefz::LVL_Current, "LVL_Current");
    EXPECT_EQ(Playerprefz::LVL_Unlocked, "LVL_Unlocked");
    EXPECT_EQ(Playerprefz::MODE_Current, "MODE_Current");
    EXPECT_EQ(Playerprefz::CASH_TOTAL, "CASH_TOTAL");
    // The stored text has one more r than the constant's name. Correcting the text would make
    // existing stores lose the chosen bus.
    EXPECT_EQ(Playerprefz::STR_CurrentGun, "STR_CurrrentGun");
    EXPECT_EQ(Playerprefz::STR_Gun, "STR_GunPurchase");
    EXPECT_EQ(Playerprefz::SCN_Gameplay1, "1");
    EXPECT_EQ(Playerprefz::SCN_MainMenu, "MainMenu");
    EXPECT_EQ(Playerprefz::SCN_RewardScene, "reward");
}

TEST_F(PlayerprefzTest, FinishingALevelRaisesOnlyItsOwnModesFrontierWhenItWasTheFrontier) {
    // frontier is the mode's stored unlocked level and level is the one just finished. When level
    // is at or past frontier the result is level + 1, otherwise frontier stays: 5 against 2 gives
    // 6, and 1 against 3 leaves 3.
    struct Case {
        int mode, frontier, level;
        int frontierAfter;
        const char* logLine;
    };
    const Case cases[] = {
        {0, 0, 0, 1, "Unlocked Level :1"},                 // fresh store, first level
        {2, 3, 3, 4, "Unlocked Level :4"},                 // the frontier level
        {0, 3, 1, 3, "Already Unlocked:3 Current LVL:1"},  // a replay stores nothing
        {2, 9, 9, 10, "Unlocked Level :10"},               // the last level: no upper bound
        {0, 2, 5, 6, "Unlocked Level :6"},                 // a level beyond the frontier
        {1, 0, 0, 1, "Unlocked Level :1"},                 // free mode too
    };
    for (const auto& c : cases) {
        store.DeleteAll();
        tb::Log::clear();
        // The modes start at 5, 6 and 7 before the tested one is overwritten, so a write to the
        // wrong mode shows up as a changed number.
        for (int m = 0; m <= 2; ++m) store.SetInt("LVL_Unlocked" + std::to_string(m), 5 + m);
        store.SetInt("LVL_Unlocked" + std::to_string(c.mode), c.frontier);
        // Written as raw keys because setCurrentMode would also move the current level to the
        // mode's frontier and undo the case's setup.
        store.SetInt("MODE_Current", c.mode);
        store.SetInt("LVL_Current", c.level);
        Playerprefz::setUnlockNextLevel();
        EXPECT_EQ(Playerprefz::getUnlockedLevel(c.mode), c.frontierAfter) << "mode " << c.mode << " level " << c.level;
        EXPECT_EQ(logCount(c.logLine), 1) << c.logLine;
        for (int m = 0; m <= 2; ++m) {
            if (m == c.mode) continue;
            EXPECT_EQ(Playerprefz::getUnlockedLevel(m), 5 + m) << "mode " << m;
        }
        EXPECT_EQ(Playerprefz::getCurrentLevel(), c.level) << "the current level is left alone";
    }
}

TEST_F(PlayerprefzTest, TotalUnlockedLevelsCountsThePlayableLevels) {
    // Levels count from 0, so a frontier of 3 means four playable levels. The result is frontier +
    // 1 held between 0 and totalLevels: 25 of 10 gives 10, and -2 gives 0. A negative total also
    // gives 0, and a frontier of INT_MAX must not overflow when 1 is added.
    struct Case {
        int frontier, totalLevels, expected;
    };
    const Case cases[] = {
        {0, 10, 1}, {3, 10, 4}, {9, 10, 10}, {10, 10, 10}, {25, 10, 10},
        {0, 1, 1},  {5, 0, 0},  {5, -3, 0},  {-2, 10, 0},  {INT_MAX, 10, 10},
    };
    for (const auto& c : cases) {
        store.SetInt("LVL_Unlocked2", c.frontier);
        EXPECT_EQ(Playerprefz::getTotalUnlockedLevel(2, c.totalLevels), c.expected)
            << "frontier " << c.frontier << ", " << c.totalLevels << " levels";
    }
    EXPECT_EQ(Playerprefz::getTotalUnlockedLevel(0, 10), 1) << "other modes: fresh";
}

// The total may go below zero and a negative amount may be added. The steps run 100, 70, -180,
// -80, -100.
TEST_F(PlayerprefzTest, CashHasNoBounds) {
    Playerprefz::AddinTotalCash(100);
    Playerprefz::RemoveinTotalCash(30);
    EXPECT_EQ(Playerprefz::getTotalCash(), 70);
    Playerprefz::RemoveinTotalCash(250);  // a fuel bill larger than the cash
    EXPECT_EQ(Playerprefz::getTotalCash(), -180);
    Playerprefz::AddinTotalCash(100);  // a later reward adds to the debt
    EXPECT_EQ(Playerprefz::getTotalCash(), -80);
    Playerprefz::AddinTotalCash(-20);
    EXPECT_EQ(Playerprefz::getTotalCash(), -100);

    // At the ends of the range the total wraps around rather than misbehaving.
    store.SetInt("CASH_TOTAL", INT_MAX);
    // Signed overflow is undefined in C++, so this result cannot rest on a plain int addition.
    // Taking 1 away again must lead back to INT_MAX.
    Playerprefz::AddinTotalCash(1);
    EXPECT_EQ(Playerprefz::getTotalCash(), INT_MIN);
    Playerprefz::RemoveinTotalCash(1);
    EXPECT_EQ(Playerprefz::getTotalCash(), INT_MAX);
}

TEST_F(PlayerprefzTest, ChoosingAModeDisablesTheBottomBarAndChoosingALevelEnablesIt) {
    tb::Animator* bar = makeMenu();
    // The old level 9 differs from the frontier 4, so reading 4 after the mode change proves that
    // the level was reset from the frontier and not kept.
    store.SetInt("LVL_Unlocked2", 4);
    store.SetInt("LVL_Current", 9);

    Playerprefz::setCurrentMode(2);
    EXPECT_EQ(Playerprefz::getCurrentMode(), 2);
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 4) << "a new mode starts at its frontier";
    EXPECT_FALSE(bar->enabled());
    EXPECT_EQ(logCount("Working"), 1);

    Playerprefz::setCurrentLevel(1);
    EXPECT_TRUE(bar->enabled());
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 1);

    // Mode 0 has no stored frontier, so the level falls to 0. The level changes here too, and
    // setting a level enables the bar, so disabling it must have the last word.
    Playerprefz::setCurrentMode(0);
    EXPECT_FALSE(bar->enabled()) << "even when it was enabled before";
    EXPECT_EQ(Playerprefz::getCurrentLevel(), 0);
}

TEST_F(PlayerprefzTest, OutsideTheMenuSettingTheLevelOnlyWritesTheKey) {
    // The driving scene: no main-menu controller anywhere.
    auto* other = engine.createObject("Bus");
    auto* anim = other->AddComponent<tb::Animator>();
    // Switched off first, because setting a level turns the bar's animator on. A wrongly chosen
    // animator would show up as enabled.
    anim->setEnabled(false);
    Playerprefz::setCurrentLevel(3);
    EXPECT_EQ(store.GetInt("LVL_Current"), 3);
    EXPECT_FALSE(anim->enabled()) << "an unrelated animator was touched";

    // A menu object that is not active is not a loaded menu either.
    tb::Animator* bar = makeMenu();
    bar->setEnabled(false);
    // The menu and its controller still exist but are inactive, so finding the object is not
    // enough reason to touch its bar.
    engine.find("MainMenu")->SetActive(false);
    Playerprefz::setCurrentLevel(4);
    EXPECT_EQ(store.GetInt("LVL_Current"), 4);
    EXPECT_FALSE(bar->enabled());
}

// SetTimeScale takes no value; it saves the engine's present scale, and GetTimeScale returns that
// saved copy. With 0.5 copied, pausing to 0 still leaves 0.5 to go back to.
TEST_F(PlayerprefzTest, TheTimeScaleIsCopiedWhenAskedAndKeptAfterwards) {
    EXPECT_EQ(Playerprefz::GetTimeScale(), 1.0f);
    tb::Time::setTimeScale(0.5f);
    EXPECT_EQ(Playerprefz::GetTimeScale(), 1.0f) << "copied only on request";
    Playerprefz::SetTimeScale();
    tb::Time::setTimeScale(0.0f);  // pausing
    EXPECT_EQ(Playerprefz::GetTimeScale(), 0.5f);
}

}  // namespace
