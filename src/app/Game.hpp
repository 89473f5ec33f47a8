#pragma once
// Everything a run of the game needs around the engine: paths, the preference store, content,
// the systems that install themselves on the engine. Used by the command line, tests and
// benchmarks alike.
#include <filesystem>
#include <memory>
#include <string>

namespace tb {

class Engine;
class ContentLibrary;
class PrefStore;

struct GameOptions {
    std::filesystem::path dataDir;     // empty: the default data dir
    std::filesystem::path contentDir;  // empty: installed content, else the source tree's
    unsigned long long seed = 0;
    bool seedGiven = false;
    bool freshData = false;  // start from an empty data dir (tests)
    // The language of this run, whatever the setting says ("de"); empty: the setting's, which
    // defaults to the device's (i18n::Language::system()).
    std::string language;
};

class Game {
public:
    explicit Game(const GameOptions& options);
    ~Game();
    Engine& engine() { return *engine_; }
    ContentLibrary& content() { return *content_; }
    PrefStore& prefs() { return *prefs_; }
    // Builds the first scene; throws ContentError on broken content.
    void start(const std::string& firstScene);
    // Saves what is left to save; false when progress could not be written (it is then lost, and
    // DataFolder::saveState() says why).
    bool shutdown();

private:
    std::unique_ptr<PrefStore> prefs_;  // made after the engine, whose store it is
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<ContentLibrary> content_;
    bool shutDown_ = false;
    bool saved_ = true;
};

}  // namespace tb
