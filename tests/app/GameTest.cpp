// A whole game around the engine: saved progress outlives the engine and is read by the next.
#include "support/TempDir.hpp"

#include "app/Game.hpp"
#include "platform/core/Engine.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Game, PreferencesWrittenInOneEngineAreReadByTheNextWithoutAnExplicitSave) {
    tbtest::TempDir data;
    tb::GameOptions o;
    o.dataDir = data.path;
    o.contentDir = TB_SOURCE_CONTENT;
    {
        tb::Game first(o);
        first.start("Sandbox");
        tb::PrefStore::current().SetInt("CASH_TOTAL", 300);
        tb::PrefStore::current().SetFloat("MasterVolume", 0.1f);
        tb::PrefStore::current().SetString("Hand", "Yes");
        first.engine().frame(1.0f / 60);  // the end of the frame writes it out
        EXPECT_FALSE(tb::PrefStore::current().dirty());
    }
    tb::Game second(o);
    EXPECT_EQ(tb::PrefStore::current().GetInt("CASH_TOTAL"), 300);
    EXPECT_EQ(tb::PrefStore::current().GetFloat("MasterVolume"), 0.1f);
    EXPECT_EQ(tb::PrefStore::current().GetString("Hand"), "Yes");
}

}  // namespace
