// Scene loads and finding objects by name, path and tag.
#include "platform/core/Engine.hpp"

#include "platform/core/Log.hpp"

#include <algorithm>
#include <stdexcept>

namespace tb {

// Each call makes a new scene, even for a name used before. It stays out of scenes_, so path
// searches do not see it and replacing loads do not clear it.
Scene& Engine::scratchScene(const std::string& name) {
    scratch_.push_back(std::make_unique<Scene>());
    scratch_.back()->name = name;
    scratch_.back()->handle = nextSceneHandle_++;
    return *scratch_.back();
}

void Engine::loadFirstScene(const std::string& name) {
    buildScene(name, false);
    // Runs the loads that were asked for while the first scene was being built.
    processLoads();
}

void Engine::loadScene(const std::string& name, bool additive) { pendingLoads_.push_back({name, additive}); }

void Engine::processLoads() {
    // Loads requested during a build go into the emptied list and run in the next round. The limit
    // of 16 keeps scenes that go on loading each other from holding up the frame for ever; what is
    // left stays queued.
    for (int guard = 0; guard < 16 && !pendingLoads_.empty(); ++guard) {
        std::vector<LoadRequest> batch;
        batch.swap(pendingLoads_);
        for (auto& r : batch) buildScene(r.name, r.additive);
        processDestroys();
    }
}

void Engine::buildScene(const std::string& name, bool additive) {
    // Both checks come before anything is destroyed, so a wrong name leaves the loaded scenes as
    // they were.
    if (!sceneSource_) throw std::runtime_error("no scene source to load \"" + name + "\" from");
    if (!sceneSource_->has(name)) throw std::runtime_error("there is no scene named \"" + name + "\"");
    if (!additive) {
        // Everything not marked persistent goes, then the new scene is built.
        std::vector<SceneObject*> roots;
        for (auto& s : scenes_)
            if (!s->persistentScene)
                for (SceneObject* r : s->roots) roots.push_back(r);
        // Walks a copy of the roots because destroyNow takes each one out of its scene's own list.
        // That step reads scene_, so the scenes are dropped only afterwards.
        for (SceneObject* r : roots)
            if (alive(r)) destroyNow(r);
        processDestroys();
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [](auto& s) { return !s->persistentScene; }),
                      scenes_.end());
        activeScene_ = nullptr;
    }
    auto scene = std::make_unique<Scene>();
    scene->name = name;
    scene->handle = nextSceneHandle_++;
    Scene* s = scene.get();
    scenes_.push_back(std::move(scene));
    // Set before the build, so that root objects made with createObject during it join the new
    // scene; in an additive load they join the scene that was active before.
    if (!additive) activeScene_ = s;
    try {
        sceneSource_->build(*this, *s);
    } catch (...) {
        // Takes the half-built scene back and passes the error on. A replacing load has cleared
        // the old scenes by then, so no scene is active until a later load or createObject sets
        // one.
        std::vector<SceneObject*> roots = s->roots;
        for (SceneObject* r : roots)
            if (alive(r)) destroyNow(r);
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; }),
                      scenes_.end());
        if (activeScene_ == s) activeScene_ = nullptr;
        throw;
    }
    ++scenesBuilt_;
    logf("Scene \"{}\" loaded{}", name, additive ? " additively" : "");
}

// ---- finding

static SceneObject* findIn(const std::vector<std::unique_ptr<Scene>>& scenes,
                           const std::vector<std::unique_ptr<SceneObject>>& objects, std::string_view p,
                           bool activeOnly) {
    // Drops one leading slash. "/Menu" then has none left and matches that name at any depth, in
    // creation order, while "/Root/A/B" goes to the scene roots named "Root" and asks each for
    // "A/B".
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    if (p.empty()) return nullptr;
    const size_t slash = p.find('/');
    if (slash == std::string_view::npos) {
        for (auto& o : objects)
            if (o->name == p && !o->destroyPending() && (!activeOnly || o->activeInHierarchy())) return o.get();
        return nullptr;
    }
    const std::string_view rootName = p.substr(0, slash);
    const std::string_view rest = p.substr(slash + 1);
    for (auto& s : scenes)
        for (SceneObject* r : s->roots) {
            if (r->name != rootName || r->destroyPending()) continue;
            if (SceneObject* o = r->findChild(rest); o && (!activeOnly || o->activeInHierarchy())) return o;
        }
    return nullptr;
}

SceneObject* Engine::find(std::string_view p) const { return findIn(scenes_, objects_, p, true); }
SceneObject* Engine::findAny(std::string_view p) const { return findIn(scenes_, objects_, p, false); }

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy() && !o->destroyPending()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->tag == tag && o->activeInHierarchy() && !o->destroyPending()) out.push_back(o.get());
    return out;
}

}  // namespace tb
