// What check-content requires of lerp paths: a holder and a point template on every owner, a set
// point with its marker at every place of the list, a mesh renderer on every point the owner hides,
// a time for every point of a per-point-time path, and an owner beside every ExecuteLerp.
#include "motion/ExecuteLerp.hpp"
#include "motion/LerpPathScript.hpp"
#include "motion/LerpPointData.hpp"
#include "motion/RegisterTypes.hpp"
#include "platform/core/Engine.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/ContentPointer.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using namespace tb;

// The JSON pointer of an object (or of one of its components) in its scene file; objects made
// by a template are named by the nearest authored one.
class Places {
public:
    explicit Places(const ContentLibrary& lib) : lib_(lib) {}

    ContentProblem at(const SceneObject* o, const Component* c, std::string reason) {
        const std::string file = o->scene() ? "scenes/" + o->scene()->name + ".json" : std::string();
        return {file, pointer(o, c), std::move(reason)};
    }

private:
    std::string pointer(const SceneObject* o, const Component* c) {
        if (!o->scene()) return "";
        return contentPointer(docOf(o->scene()->name), o, c);
    }
    const nlohmann::json& docOf(const std::string& scene) {
        auto it = docs_.find(scene);
        if (it != docs_.end()) return it->second;
        nlohmann::json doc;
        try {
            doc = readJsonFile(lib_.dir() / "scenes" / (scene + ".json"), scene);
        } catch (const std::exception&) {}
        return docs_.emplace(scene, std::move(doc)).first->second;
    }
    const ContentLibrary& lib_;
    std::map<std::string, nlohmann::json> docs_;
};

void walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (Transform* c : o->transform().children()) walk(c->object(), f);
}

void checkPath(Places& places, SceneObject* o, LerpPathScript& s, std::vector<ContentProblem>& out) {
    auto problem = [&](std::string reason) { out.push_back(places.at(o, &s, std::move(reason))); };
    if (!s.LerpHolder) problem("LerpPathScript needs LerpHolder, the object its points sit under");
    if (!s.m_pointTemplate) problem("LerpPathScript needs m_pointTemplate, the template new points are made from");
    for (size_t i = 0; i < s.m_LerpPoints.size(); ++i) {
        SceneObject* p = s.m_LerpPoints[i];
        if (!p) {
            problem(fmt::format("m_LerpPoints[{}] is not set", i));
            continue;
        }
        if (!p->GetComponent<LerpPointData>())
            problem(fmt::format("point {} (\"{}\") has no LerpPointData", i, p->path()));
        if (!s.m_seeLerpPointsAtRunTime && !p->GetComponent<MeshRenderer>())
            problem(fmt::format("point {} (\"{}\") has no mesh renderer, which m_seeLerpPointsAtRunTime false hides", i,
                                p->path()));
    }
    if (s.m_dynamicTime && s.m_dynamicPointTimes.size() < s.m_LerpPoints.size())
        problem(fmt::format("m_dynamicTime needs a time for every point: {} points, {} times in m_dynamicPointTimes",
                            s.m_LerpPoints.size(), s.m_dynamicPointTimes.size()));
}

}  // namespace

void tb::checkLerpPaths(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    Places places(lib);
    for (auto& scene : engine.scratchScenes())
        for (SceneObject* root : scene->roots)
            walk(root, [&](SceneObject* o) {
                for (auto& c : o->components()) {
                    if (auto* s = dynamic_cast<LerpPathScript*>(c.get())) checkPath(places, o, *s, out);
                    if (dynamic_cast<ExecuteLerp*>(c.get()) && !o->GetComponent<LerpPathScript>())
                        out.push_back(places.at(o, c.get(), "ExecuteLerp needs a LerpPathScript on the same object"));
                }
            });
}
