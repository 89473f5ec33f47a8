// What the game and check-content require of lerp paths: a holder and a point template on every
// owner, a set point with its marker at every place of the list, at least one point on a path
// something starts, a mesh renderer on every point the owner hides, a time above zero for every
// point of a per-point-time path, and an owner beside every ExecuteLerp.
#include "motion/ExecuteLerp.hpp"
#include "motion/LerpPathScript.hpp"
#include "motion/LerpPointData.hpp"
#include "motion/RegisterTypes.hpp"
#include "platform/core/Engine.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/ContentPlaces.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using namespace tb;

void walk(SceneObject* o, const std::function<void(SceneObject*)>& f) {
    f(o);
    for (Transform* c : o->transform().children()) walk(c->object(), f);
}

void checkPath(const ContentPlaces& places, SceneObject* o, LerpPathScript& s, std::vector<ContentProblem>& out) {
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
    if (s.m_dynamicTime)
        for (size_t i = 0; i < s.m_dynamicPointTimes.size() && i < s.m_LerpPoints.size(); ++i)
            if (!(s.m_dynamicPointTimes[i].m_time >= LerpPathScript::kMinSegmentTime &&
                  s.m_dynamicPointTimes[i].m_time <= LerpPathScript::kMaxRunTime))
                problem(fmt::format("m_dynamicPointTimes[{}].m_time is {}; a segment takes from {} to {} s", i,
                                    s.m_dynamicPointTimes[i].m_time, LerpPathScript::kMinSegmentTime,
                                    LerpPathScript::kMaxRunTime));
    // Started by an ExecuteLerp beside it or by a contact, a path with no points moves nothing.
    const bool started = s.m_actAsATrigger || o->GetComponent<ExecuteLerp>();
    if (started && s.m_LerpPoints.empty())
        problem(std::string("m_LerpPoints is empty, but ") +
                (s.m_actAsATrigger ? "m_actAsATrigger starts the path" : "an ExecuteLerp starts the path") +
                ": a path needs at least one point");
}

}  // namespace

void tb::checkLerpPaths(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    const ContentPlaces places(lib);
    for (SceneObject* root : scene.roots)
        walk(root, [&](SceneObject* o) {
            for (auto& c : o->components()) {
                if (auto* s = dynamic_cast<LerpPathScript*>(c.get())) checkPath(places, o, *s, out);
                if (dynamic_cast<ExecuteLerp*>(c.get()) && !o->GetComponent<LerpPathScript>())
                    out.push_back(places.at(o, c.get(), "ExecuteLerp needs a LerpPathScript on the same object"));
            }
        });
}
