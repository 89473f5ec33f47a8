#pragma once
// A headless engine over scenes written as JSON snippets into a temporary content folder, an
// empty in-memory preference store, the game-state flags as at launch, and the game's sounds.
// Frames advance at the headless host's fixed 1/60 s.
#include "support/TempDir.hpp"

#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingScreen.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace tbtest {

struct GameScene : ::testing::Test {
    static constexpr float kFrame = 1.0f / 60.0f;

    TempDir dir;
    std::shared_ptr<tb::ContentLibrary> lib;
    tb::PrefStore store;
    std::unique_ptr<tb::Engine> engine;

    void SetUp() override {
        tb::Log::clear();
        tb::AudioClips::loadDirectory(std::string(TB_SOURCE_CONTENT) + "/sounds");
        dir.addGameSprites();
        lib = std::make_shared<tb::ContentLibrary>(dir.path);
        newEngine();
    }
    void TearDown() override { engine.reset(); }
    // A fresh engine over the same content and store, for the next case of a table: it starts
    // with nothing the one before left (singletons, flags, input, listener).
    void newEngine() {
        engine.reset();
        engine = std::make_unique<tb::Engine>();
        engine->setSceneSource(lib);
        tb::PrefStore::setCurrent(&store);
        engineMade();
    }
    // What a fixture puts into every engine it makes (stand-ins, device settings).
    virtual void engineMade() {}

    // Writes scene `name` from a JSON array of objects.
    void scene(const std::string& name, const std::string& objects) {
        dir.write("scenes/" + name + ".json", "{\"objects\": " + objects + "}");
    }
    // Opens `name` as the first scene and runs one frame, so every Start has run.
    void start(const std::string& name) {
        engine->loadFirstScene(name);
        frames(1);
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    // Runs whole frames until `seconds` of real time have passed.
    void run(float seconds) { frames(int(std::ceil(seconds / kFrame - 1e-3f))); }

    std::string activeScene() const { return engine->activeScene() ? engine->activeScene()->name : ""; }
    tb::SceneObject* obj(const std::string& path) const {
        tb::SceneObject* o = engine->findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* comp(const std::string& path) const {
        tb::SceneObject* o = obj(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    std::string text(const std::string& path) const {
        auto* t = comp<tb::Text>(path);
        return t ? t->text : "<no text>";
    }
    static int logCount(const std::string& line) {
        int n = 0;
        for (const auto& l : tb::Log::lines()) n += l == line;
        return n;
    }
};

}  // namespace tbtest
