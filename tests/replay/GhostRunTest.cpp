// The ghost of a level's best run: a see-through bus with nothing that collides or triggers,
// driving the best run's poses by the run's own clock, so a run driven the same way keeps level
// with it; at each checkpoint the HUD says how far ahead or behind the player is; the setting
// takes it away and brings it back at once, and a level without a best run has no ghost.
#include "support/LevelRun.hpp"

#include "app/scenario/ScenarioHooks.hpp"

#include "gameplay/ParkingUI.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Paths.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "replay/BestRuns.hpp"
#include "replay/GhostRun.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

GhostRun* ghostRun(tb::Engine& e) { return e.findObjectOfType<GhostRun>(); }

// Every object of the ghost, and whether any of them could touch the world.
void lookAtTheGhost(tb::SceneObject* o, int& meshes, int& solid) {
    for (const auto& owned : o->components()) {
        tb::Component* c = owned.get();
        if (dynamic_cast<tb::Collider*>(c) || dynamic_cast<tb::Rigidbody*>(c)) ++solid;
        if (auto* m = dynamic_cast<tb::MeshRenderer*>(c)) {
            ++meshes;
            EXPECT_LT(m->color.a, 1.0f) << o->path() << " is not see-through";
            EXPECT_FALSE(m->castShadow) << o->path();
        }
    }
    for (tb::Transform* t : o->transform().children()) lookAtTheGhost(t->object(), meshes, solid);
}

}  // namespace

TEST(GhostRun, TheBestRunDrivesAlongTouchingNothingAndTheHudComparesEachCheckpoint) {
    tbtest::LevelGame game;
    game.start("Splash");
    tb::Engine& e = game.engine();
    game.startLevel(tbtest::kParking, 1, 1);
    ASSERT_TRUE(ghostRun(e));
    EXPECT_FALSE(ghostRun(e)->ghost()) << "no best run yet, so no ghost";
    game.driveToEnd();
    ASSERT_TRUE(game.finishLevel());
    ASSERT_TRUE(std::filesystem::exists(tb::BestRuns::fileFor(tb::Paths::dataDir(), tbtest::kParking, 1)));

    // The same drive again: the ghost keeps level with the bus all the way.
    game.startLevel(tbtest::kParking, 1, 1);
    e.frame(1.0f / 60.0f);
    GhostRun* g = ghostRun(e);
    ASSERT_TRUE(g && g->ghost());
    int meshes = 0, solid = 0;
    lookAtTheGhost(g->ghost(), meshes, solid);
    EXPECT_GT(meshes, 10);
    EXPECT_EQ(solid, 0) << "the ghost has a collider or a body";
    float farthest = 0;
    std::vector<std::string> said;
    bool deltaWasOn = false;
    for (int frames = 0; frames < 60 * 300 && !game.completePanelShown(); ++frames) {
        tb::ScenarioHooks::beforeFrame()();
        e.frame(1.0f / 60.0f);
        const tb::CarController* car = tb::VehicleManager::activePlayerVehicle();
        ASSERT_TRUE(car);
        farthest = std::max(farthest, glm::length(g->ghost()->transform().position() - car->transform().position()));
        const bool on = g->DeltaPanel && g->DeltaPanel->activeSelf();
        if (on && !deltaWasOn) said.push_back(g->DeltaText->text);
        deltaWasOn = on;
    }
    EXPECT_TRUE(game.completePanelShown());
    EXPECT_LT(farthest, 0.25f) << "the ghost drifted from a run driven the same way";
    ASSERT_FALSE(said.empty()) << "no checkpoint comparison was shown";
    for (const std::string& s : said) EXPECT_EQ(s, "level with your best");
    game.finishLevel();

    // Ghosts off: gone at once, stored, and none on the next start; on again brings it back.
    g->HideGhosts();
    EXPECT_FALSE(g->ghost());
    EXPECT_EQ(tb::PrefStore::current().GetInt(tb::BestRuns::kGhostKey), tb::BestRuns::kGhostsHidden);
    game.startLevel(tbtest::kParking, 1, 1);
    e.frame(1.0f / 60.0f);
    ASSERT_TRUE(ghostRun(e));
    EXPECT_FALSE(ghostRun(e)->ghost());
    EXPECT_EQ(e.find("GhostBus"), nullptr);
    ghostRun(e)->ShowGhosts();
    EXPECT_TRUE(ghostRun(e)->ghost());
    EXPECT_EQ(tb::PrefStore::current().GetInt(tb::BestRuns::kGhostKey), tb::BestRuns::kGhostsShown);
}

TEST(GhostRun, TheDifferenceReadsAheadBehindOrLevel) {
    EXPECT_EQ(GhostRun::deltaText(-1.24), "1.2 s ahead");
    EXPECT_EQ(GhostRun::deltaText(0.86), "0.9 s behind");
    EXPECT_EQ(GhostRun::deltaText(0.04), "level with your best");
    EXPECT_EQ(GhostRun::deltaText(-0.04), "level with your best");
    EXPECT_EQ(GhostRun::deltaText(75.0), "75.0 s behind");
}
