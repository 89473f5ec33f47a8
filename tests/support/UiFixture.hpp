#pragma once
// A headless engine with a 1280x720 screen, scenes written as JSON snippets, and touches fed in
// frame by frame as the desktop host feeds them.
#include "support/TempDir.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/UiEvents.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tbtest {

// Notes every call it gets, so tests can check what ran and in which order.
class UiProbe : public tb::Component {
    TB_COMPONENT(UiProbe)
public:
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }
    std::string label = "p";
    void Hit() { calls().push_back(label + ".Hit"); }
    void Note(std::string s) { calls().push_back(label + ".Note:" + s); }
    void Level(float v) { calls().push_back(label + ".Level:" + std::to_string(int(v * 100 + 0.5f))); }
};

inline TB_REGISTER_TYPE(UiProbe) {
    TB_FIELD(label);
    TB_OP(Hit);
    TB_OP(Note);
    TB_OP(Level);
}

struct UiScene : ::testing::Test {
    TempDir dir;
    std::shared_ptr<tb::ContentLibrary> lib;
    tb::Engine engine;

    void SetUp() override {
        tb::registerType<UiProbe>(tb::TypeRegistry::get());
        UiProbe::calls().clear();
        tb::InputFeed::setScreen(1280, 720, 96);
        dir.addGameSprites();
        lib = std::make_shared<tb::ContentLibrary>(dir.path);
        engine.setSceneSource(lib);
    }

    // Loads `objects` (a JSON array of objects) as the first scene.
    void load(const std::string& objects) {
        dir.write("scenes/T.json", "{\"objects\": " + objects + "}");
        engine.loadFirstScene("T");
        step();  // Start runs
    }
    std::string loadError(const std::string& objects) {
        dir.write("scenes/T.json", "{\"objects\": " + objects + "}");
        try {
            engine.loadFirstScene("T");
        } catch (const tb::ContentError& e) {
            return e.what();
        }
        return "";
    }
    tb::SceneObject* obj(const char* path) {
        tb::SceneObject* o = engine.findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }

    // One frame; what happened to the touch in it comes first.
    template <class F>
    void frame(F&& feed) {
        tb::InputFeed::beginFrame();
        feed();
        tb::InputFeed::endFrame(1.0f / 60.0f);
        engine.frame(1.0f / 60.0f);
    }
    void step() {
        frame([] {});
    }
    void press(float x, float y, long long id = 1) {
        frame([&] { tb::InputFeed::touchDown(id, {x, y}); });
    }
    void move(float x, float y, long long id = 1) {
        frame([&] { tb::InputFeed::touchMove(id, {x, y}); });
    }
    void release(float x, float y, long long id = 1) {
        frame([&] { tb::InputFeed::touchUp(id, {x, y}); });
    }
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
};

// A root canvas with the given children (a JSON array text).
inline std::string canvas(const std::string& children, int sortingOrder = 0) {
    return R"({"name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": )" + std::to_string(sortingOrder) +
        R"(}], "children": )" + children + "}";
}

// A pinned rect: centre (x, y) in reference pixels from the canvas's bottom-left, size w x h.
inline std::string rect(float x, float y, float w, float h) {
    return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
        std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) + ", " +
        std::to_string(h) + "]}";
}

}  // namespace tbtest
