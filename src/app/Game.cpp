#include "app/Game.hpp"

#include "app/FreshData.hpp"
#include "app/Registration.hpp"
#include "persistence/LanguagePref.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Random.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "replay/RunRecorder.hpp"

#include <vector>

namespace tb {

namespace {
// The preference store is saved at the end of every frame in which something changed; its writer
// thread does the disk work, and Game::shutdown() flushes and waits.
class PrefsSave : public Subsystem {
public:
    void endOfFrame() override { PrefStore::current().save(); }
};
}  // namespace

Game::Game(const GameOptions& o) {
    registerAll();
    if (!o.dataDir.empty()) Paths::setDataDir(o.dataDir);
    if (!o.contentDir.empty()) Paths::setContentDir(o.contentDir);
    if (o.freshData) {
        std::string why;
        if (!clearGameData(Paths::dataDir(), why)) logf("fresh data: {}", why);
    }
    if (o.seedGiven) Random::seed(o.seed);
    engine_ = std::make_unique<Engine>();
    prefs_ = std::make_unique<PrefStore>();
    prefs_->open(Paths::dataDir());
    PrefStore::setCurrent(prefs_.get());
    if (o.language.empty()) LanguagePref::apply();
    else i18n::Language::use(o.language);
    content_ = std::make_shared<ContentLibrary>(Paths::contentDir());
    ContentLibrary::setCurrent(content_.get());
    engine_->setSceneSource(content_);
    engine_->addSubsystem(std::make_unique<PrefsSave>());
    // Every run of the driving scene is recorded; the best of each level is kept.
    RunRecorder::of(*engine_);
}

Game::~Game() {
    shutdown();
    // The store and the library in use go with the engine.
    engine_.reset();
}

void Game::start(const std::string& firstScene) { engine_->loadFirstScene(firstScene); }

bool Game::shutdown() {
    if (shutDown_) return saved_;
    shutDown_ = true;
    if (prefs_) saved_ = prefs_->flush();
    EngineAnalytics::flush();
    return saved_;
}

}  // namespace tb
