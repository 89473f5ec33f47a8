#pragma once
// A headless engine over one scene of lerp owners, written as JSON into a temporary content
// folder with a point template. Frames are 1/64 s, so segment times add up exactly.
#include "support/TempDir.hpp"

#include "motion/LerpPathScript.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tbtest {

inline ::testing::AssertionResult near3(const tb::Vec3& a, const tb::Vec3& b, float tol = 1e-3f) {
    if (glm::length(a - b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

struct LerpScene : ::testing::Test {
    static constexpr float kFrame = 1.0f / 64.0f;
    using json = nlohmann::json;

    TempDir dir;
    std::shared_ptr<tb::ContentLibrary> lib;
    std::unique_ptr<tb::Engine> engine;

    void SetUp() override {
        tb::Log::clear();
        dir.write(
            "templates/LerpPoint.json",
            R"({"name": "LerpPoint", "components": [{"type": "LerpPointData"}, {"type": "MeshRenderer", "shape": "sphere"}]})");
        lib = std::make_shared<tb::ContentLibrary>(dir.path);
        engine = std::make_unique<tb::Engine>();
        engine->setSceneSource(lib);
    }
    void TearDown() override { engine.reset(); }

    // An owner at `pos` with its holder and one point per entry of `points` (offsets from the
    // owner), the component's settings from `fields`, and ExecuteLerp when `execute`.
    static json owner(const std::string& name, tb::Vec3 pos, const std::vector<tb::Vec3>& points,
                      json fields = json::object(), bool execute = false) {
        json lerp = {{"type", "LerpPathScript"},
                     {"m_pointTemplate", "template:LerpPoint"},
                     {"LerpHolder", "@" + name + "/Holder"}};
        json refs = json::array(), kids = json::array();
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string pn = name + "_LerpPoint_" + std::to_string(i + 1);
            refs.push_back("@" + name + "/Holder/" + pn);
            kids.push_back(
                {{"template", "LerpPoint"}, {"name", pn}, {"position", {points[i].x, points[i].y, points[i].z}}});
        }
        lerp["m_LerpPoints"] = refs;
        for (auto& [k, v] : fields.items()) lerp[k] = v;
        json comps = json::array({lerp});
        if (execute) comps.push_back({{"type", "ExecuteLerp"}});
        return {{"name", name},
                {"position", {pos.x, pos.y, pos.z}},
                {"components", comps},
                {"children", json::array({{{"name", "Holder"}, {"children", kids}}})}};
    }
    void load(const json& objects) {
        dir.write("scenes/T.json", json{{"objects", objects}}.dump());
        engine->loadFirstScene("T");
    }
    // As load, with `change` made to the path of the root object `ownerName` once the loader and
    // its rules have passed the scene and before anything wakes, as a script's preset changes a
    // field: how the game plays a path content may not hold.
    void loadChanged(const json& objects, const std::string& ownerName, std::function<void(LerpPathScript&)> change) {
        engine->beforeSceneWakes = [&](tb::Scene&, const std::vector<tb::SceneObject*>& roots) {
            for (tb::SceneObject* r : roots)
                if (r->name == ownerName)
                    if (auto* s = r->GetComponent<LerpPathScript>()) change(*s);
        };
        load(objects);
        engine->beforeSceneWakes = nullptr;
    }
    // Why the loader refuses `objects`, or empty when it takes them.
    std::string loadError(const json& objects) {
        try {
            load(objects);
        } catch (const tb::ContentError& e) {
            return e.what();
        }
        return {};
    }
    // A fresh engine over a new scene, one frame run (every Start has run); `change`, if given,
    // as loadChanged makes it.
    void newScene(const json& objects, std::function<void(LerpPathScript&)> change = nullptr,
                  const std::string& ownerName = {}) {
        engine.reset();
        tb::Log::clear();
        engine = std::make_unique<tb::Engine>();
        engine->setSceneSource(lib);
        if (change) loadChanged(objects, ownerName, change);
        else load(objects);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    // Runs frames until `done` holds (at most `limit`); returns the frames run.
    template <class F>
    int framesUntil(F&& done, int limit = 10000) {
        int n = 0;
        while (!done() && n < limit) {
            engine->frame(kFrame);
            ++n;
        }
        return n;
    }
    tb::SceneObject* obj(const std::string& path) const {
        tb::SceneObject* o = engine->findAny(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    LerpPathScript* lerp(const std::string& path) const {
        tb::SceneObject* o = obj(path);
        return o ? o->GetComponent<LerpPathScript>() : nullptr;
    }
    tb::Vec3 pos(const std::string& path) const { return obj(path)->transform().position(); }
};

}  // namespace tbtest
