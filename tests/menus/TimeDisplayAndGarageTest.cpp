// The level list's best times and the garage, on small hand-made menus.
#include "gameplay/TimeDisplay.hpp"
#include "menus/BusSelection.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

namespace {

// Each test owns its engine and preference store, and the store is made current before anything
// reads it. The log is shared by the whole process, so it is emptied here to keep counts from
// leaking between tests.
struct Store : ::testing::Test {
    tb::Engine engine;
    tb::PrefStore store;
    void SetUp() override {
        tb::PrefStore::setCurrent(&store);
        tb::Log::clear();
    }
    // Counts lines equal to the whole text; a line that merely contains it does not match.
    static int logCount(const std::string& line) {
        int n = 0;
        for (const auto& l : tb::Log::lines()) n += l == line;
        return n;
    }
};

// ---- TimeDisplay

struct Times : Store {
    // Ten level buttons, each with an Animator and a child label. AllButtons, AllLevels and anims
    // are filled in the same loop, so one index means the same level in all three.
    TimeDisplay* display = nullptr;
    std::vector<tb::Animator*> anims;
    void SetUp() override {
        Store::SetUp();
        display = engine.createObject("Times")->AddComponent<TimeDisplay>();
        for (int i = 0; i < 10; ++i) {
            auto* b = engine.createObject("Level" + std::to_string(i));
            auto* a = b->AddComponent<tb::Animator>();
            // The highlight is the enabled Animator. All start disabled, so one found enabled
            // later was switched on by the display.
            a->setEnabled(false);
            anims.push_back(a);
            auto* label = engine.createObject("Time", b)->AddComponent<tb::Text>();
            label->text = "00:00:00";  // as the menu resets them
            display->AllButtons.push_back(b);
            display->AllLevels.push_back(label);
        }
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (auto* t : display->AllLevels) out.push_back(t->text);
        return out;
    }
    std::vector<int> animated() const {
        std::vector<int> out;
        for (int i = 0; i < 10; ++i)
            if (anims[size_t(i)]->enabled()) out.push_back(i);
        return out;
    }
};

TEST_F(Times, LabelsAndTheFrontierHighlightFollowTheStoredTimesInEachMode) {
    const std::string z = "00:00:00";
    // One stored state and what a single check must make of it. The lists want and highlighted are
    // indexed by level from 0, and an empty highlighted list means that no button is animated.
    struct Case {
        const char* name;
        bool dropMode;
        std::function<void(tb::PrefStore&)> prepare;
        std::vector<std::string> want;
        std::vector<int> highlighted;
        int steering;  // "Steering" afterwards (0: absent)
    };
    const Case cases[] = {
        {"fresh parking", false, [](tb::PrefStore&) {}, {z, z, z, z, z, z, z, z, z, z}, {0}, 6},
        {"parking, three times",
         false,
         [](tb::PrefStore& s) {
             // TimeLevel is the index of the last level with a time, not a count: 2 fills labels
             // 0, 1 and 2. LVL_Unlocked0 is the index to highlight, here level 3.
             s.SetInt("TimeLevel", 2);
             s.SetString("_Parking_", "Yes");
             s.SetString("Level0Time", "1:05");
             s.SetString("Level1Time", "0:48");
             s.SetString("Level2Time", "2:10");
             s.SetInt("LVL_Unlocked0", 3);
         },
         {"1:05", "0:48", "2:10", z, z, z, z, z, z, z},
         {3},
         0},
        {"parking, every level done",
         false,
         [](tb::PrefStore& s) {
             s.SetInt("TimeLevel", 9);
             s.SetString("_Parking_", "Yes");
             // Level 4 is left without a stored time. It lies inside the range that TimeLevel
             // covers, so its label becomes empty and does not keep the zeros.
             for (int i = 0; i < 10; ++i)
                 if (i != 4)
                     s.SetString("Level" + std::to_string(i) + "Time", std::to_string(i) + ":1" + std::to_string(i));
             // Ten is one past the last button, index 9, so nothing is highlighted and no button
             // may be looked up.
             s.SetInt("LVL_Unlocked0", 10);
         },
         {"0:10", "1:11", "2:12", "3:13", "", "5:15", "6:16", "7:17", "8:18", "9:19"},
         {},
         0},
        {"pick and drop keys are their own",
         true,
         [](tb::PrefStore& s) {
             s.SetInt("TimeLevel", 3);  // parking's: not read here
             s.SetString("_Parking_", "Yes");
             s.SetString("Level0Time", "9:99");
             // In this mode the index follows a 2 in the key and the suffix is Time2: level 0
             // reads "Level20Time2" and level 1 reads "Level21Time2". The parking value "9:99"
             // must not appear.
             s.SetInt("TimeLevel2", 1);
             s.SetString("_Modedrop_", "Yes");
             s.SetString("Level20Time2", "3:01");
             s.SetString("Level21Time2", "4:02");
             s.SetInt("LVL_Unlocked2", 2);
         },
         {"3:01", "4:02", z, z, z, z, z, z, z, z},
         {2},
         0},
        {"fresh pick and drop", true, [](tb::PrefStore&) {}, {z, z, z, z, z, z, z, z, z, z}, {0}, 6},
        {"a damaged index ends at the labels",
         false,
         [](tb::PrefStore& s) {
             // The largest int would run far past the ten labels, and adding one to it would
             // overflow. The negative unlock index must not reach a button either. As "_Parking_"
             // is absent, the result matches the fresh store: zeros kept and Steering set to 6.
             s.SetInt("TimeLevel", 2147483647);
             s.SetInt("LVL_Unlocked0", -4);
         },
         {z, z, z, z, z, z, z, z, z, z},
         {},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one display, so the store, labels and animators are put back by hand. A
        // label or highlight the check does not touch would otherwise keep the previous case's
        // state.
        store.DeleteAll();
        for (auto* t : display->AllLevels) t->text = z;
        for (auto* a : anims) a->setEnabled(false);
        c.prepare(store);
        if (c.dropMode) display->CheckTime2();
        else display->CheckTime();
        EXPECT_EQ(labels(), c.want);
        EXPECT_EQ(animated(), c.highlighted);
        EXPECT_EQ(store.GetInt("Steering"), c.steering);
    }
}

// ---- BusSelection

struct Garage : Store {
    // A garage of six buses built in code. The per-bus lists run in parallel and must have the
    // same length, as one bus index reads all of them.
    BusSelection* g = nullptr;
    tb::Button* play = nullptr;
    void SetUp() override {
        Store::SetUp();
        auto* root = engine.createObject("Garage");
        // The root stays inactive while the fields are filled in, so the garage's opening code
        // first runs in open(), when every list and widget is in place.
        root->SetActive(false);
        g = root->AddComponent<BusSelection>();
        for (int i = 0; i < 6; ++i) {
            g->_guns.push_back(engine.createObject("Bus" + std::to_string(i)));
            g->_description.push_back("bus " + std::to_string(i));
            g->powerVal.push_back(0.1f * float(i + 1));
            g->damageVal.push_back(0.2f);
            g->rangeVal.push_back(0.05f * float(i + 1));
            g->gripVal.push_back(0.9f);
            g->islocked.push_back(false);
            // Prices follow the index: bus 0 costs nothing, bus 2 costs 2000 and bus 3 costs 3000.
            // The tests below depend on these numbers.
            g->Gunprice.push_back(i * 1000);
        }
        auto image = [&](const char* n) { return engine.createObject(n, root)->AddComponent<tb::Image>(); };
        auto label = [&](const char* n) { return engine.createObject(n, root)->AddComponent<tb::Text>(); };
        g->power = image("Power");
        g->damage = image("Damage");
        g->range = image("Range");
        g->grip = image("Grip");
        g->_price = label("Price");
        g->_Descriptiontxt = label("Description");
        g->_txtequip = label("Equip");
        g->_buyGun = engine.createObject("Buy", root);
        g->_selectGun = engine.createObject("Select", root);
        g->priceBg = engine.createObject("PriceBg", root);
        g->PlayButton = engine.createObject("Play", root);
        play = g->PlayButton->AddComponent<tb::Button>();
    }
    // Switching off first makes this a real opening even when the garage is already showing,
    // because activating an active object would change nothing.
    void open() {
        g->object()->SetActive(false);
        g->object()->SetActive(true);
    }
    // Gives the index of the visible bus, or -1 when none or more than one is visible, so a bus
    // left on by mistake fails the comparison.
    int shown() const {
        int s = -1, n = 0;
        for (int i = 0; i < 6; ++i)
            if (g->_guns[size_t(i)]->activeSelf()) s = i, ++n;
        return n == 1 ? s : -1;
    }
};

TEST_F(Garage, AFreshStoreOpensOnTheOwnedStarterBusAndBrowsingCyclesBothWays) {
    open();
    EXPECT_EQ(store.GetInt("STR_GunPurchase0"), 1) << "bus 0 becomes owned at the first opening";
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(g->_txtequip->text, "Equiped");
    EXPECT_TRUE(play->enabled());
    EXPECT_TRUE(g->_selectGun->activeSelf());
    EXPECT_FALSE(g->_buyGun->activeSelf());
    EXPECT_EQ(store.GetInt("STR_CurrrentGun"), 0);

    std::vector<int> forward, back;
    // The comma operator takes the step first and then records the bus it led to. The sixth step
    // wraps from 5 back to 0.
    for (int i = 0; i < 6; ++i) g->_nextGun(), forward.push_back(shown());
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    // Browsing stands on bus 0 again here, so the first step back wraps to 5.
    for (int i = 0; i < 3; ++i) g->_previousGun(), back.push_back(shown());
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3}));
}

TEST_F(Garage, ABusNotOwnedShowsItsPriceAndTurnsPlayOffWithoutChangingTheBus) {
    open();
    g->_nextGun();
    g->_nextGun();
    EXPECT_EQ(shown(), 2);
    EXPECT_FALSE(play->enabled());
    EXPECT_EQ(g->_price->text, "2000") << "F0: no separators";
    EXPECT_EQ(g->_txtequip->text, "Equip");
    EXPECT_TRUE(g->_buyGun->activeSelf());
    EXPECT_TRUE(g->priceBg->activeSelf());
    EXPECT_FALSE(g->_selectGun->activeSelf());
    EXPECT_TRUE(g->islocked[2]);
    EXPECT_EQ(g->_Descriptiontxt->text, "bus 2");
    // Bus 2 has power 0.1 * (2 + 1) = 0.3, so the gauge shows the table value unscaled.
    EXPECT_FLOAT_EQ(g->power->fillAmount, 0.3f);
    // Looking at a bus that is not owned must leave the stored choice alone; bus 0 is still the
    // one to play with.
    EXPECT_EQ(store.GetInt("STR_CurrrentGun"), 0);
}

TEST_F(Garage, BuyingNeedsTheWholePriceAndEquipsTheBus) {
    struct Case {
        int cash;
        bool bought;
        int cashAfter;
    };
    // Bus 3 costs 3000. Exactly that much is enough and leaves 0, one less is refused, and 10000
    // leaves 7000. A refusal takes nothing, and a negative balance stays as it was.
    const Case cases[] = {{3000, true, 0}, {2999, false, 2999}, {-50, false, -50}, {10000, true, 7000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        // Deleting everything also removes the ownership of bus 0, which open() grants again. The
        // cash must be stored after the deletion or it would be lost.
        store.DeleteAll();
        tb::Log::clear();
        store.SetInt("CASH_TOTAL", c.cash);
        open();
        for (int i = 0; i < 3; ++i) g->_nextGun();
        g->PurchaseGun();
        EXPECT_EQ(store.GetInt("CASH_TOTAL"), c.cashAfter);
        EXPECT_EQ(store.GetInt("STR_GunPurchase3") == 1, c.bought);
        EXPECT_EQ(store.GetInt("STR_CurrrentGun"), c.bought ? 3 : 0);
        EXPECT_EQ(g->_txtequip->text, c.bought ? "Equiped" : "Equip");
        EXPECT_EQ(play->enabled(), c.bought);
        // A refusal logs exactly one line. The log is cleared for each case, so earlier refusals
        // are not counted.
        EXPECT_EQ(logCount("not enough Coins"), c.bought ? 0 : 1);
    }
}

TEST_F(Garage, BusFivesRangeGaugeWhileBrowsingAndReopeningOnTheCurrentBus) {
    // Ownership is stored before the opening, so a single step back from bus 0 lands on a bus that
    // can be equipped.
    store.SetInt("STR_GunPurchase5", 1);
    open();
    g->_previousGun();
    EXPECT_EQ(shown(), 5);
    // The table gives bus 5 a range of 0.05 * 6 = 0.3, yet browsing onto it shows 0.6. Opening
    // directly on it shows 0.3, so the two paths are checked separately.
    EXPECT_FLOAT_EQ(g->range->fillAmount, 0.6f) << "browsing onto bus 5";
    EXPECT_EQ(store.GetInt("STR_CurrrentGun"), 5) << "an owned bus is equipped by showing it";
    g->_previousGun();  // bus 4, not owned
    open();
    EXPECT_EQ(shown(), 5) << "reopening shows the current bus, not the last one browsed";
    EXPECT_FLOAT_EQ(g->range->fillAmount, 0.3f) << "opening on bus 5 uses the table";

    // A store naming a bus the garage does not have opens on the starter bus.
    store.SetInt("STR_CurrrentGun", 42);
    // Index 42 is outside the six buses, so it must be caught before it is used on any of the
    // lists.
    open();
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(play->enabled());
}

}  // namespace
