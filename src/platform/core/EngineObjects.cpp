// Objects and the component lifecycle: creating, waking, enabling, activating, destroying.
#include "platform/core/Engine.hpp"

#include "platform/core/EngineSequences.hpp"

#include <algorithm>
#include <unordered_set>

namespace tb {

// The filter behind findObjectOfType and findObjectsOfType. enabled_ is not looked at, so a
// disabled component on an active object is still found.
bool Engine::liveAndActive(const Component* c) {
    return !c->destroyPending_ && !c->destroyed_ && c->object_ && c->object_->activeInHierarchy_ &&
        !c->object_->destroyPending_;
}

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* o = obj.get();
    o->id_ = nextId_++;
    objects_.push_back(std::move(obj));
    liveObjects_.insert(o);
    if (parent) {
        o->scene_ = parent->scene_;
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        // With no active scene, as before the first load or after a replacing load that failed, an
        // empty one is made here so that a root object has a scene to belong to.
        if (!activeScene_) {
            scenes_.push_back(std::make_unique<Scene>());
            activeScene_ = scenes_.back().get();
            activeScene_->name = "Untitled";
            activeScene_->handle = nextSceneHandle_++;
        }
        o->scene_ = activeScene_;
        activeScene_->roots.push_back(o);
        o->activeInHierarchy_ = true;
    }
    return o;
}

// building_ and the cleared activeInHierarchy_ hold back Awake and OnEnable in onComponentAdded,
// so a scene source can add components and set fields first and wake everything through
// activateBuilt. With a parent, the parent's scene is used and `scene` is ignored.
SceneObject* Engine::createBuildingObject(Scene& scene, std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* o = obj.get();
    o->id_ = nextId_++;
    o->building_ = true;
    o->activeInHierarchy_ = false;
    objects_.push_back(std::move(obj));
    liveObjects_.insert(o);
    o->scene_ = parent ? parent->scene_ : &scene;
    if (parent) {
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
    } else {
        scene.roots.push_back(o);
    }
    return o;
}

void Engine::activateBuilt(const std::vector<SceneObject*>& roots) {
    std::function<void(SceneObject*)> clear = [&](SceneObject* o) {
        o->building_ = false;
        for (Transform* c : o->transform_.children_) clear(c->owner_);
    };
    // All flags are cleared before the first Awake runs, since setObjectActive and activateSubtree
    // skip objects still marked as building, and an Awake may switch on an object under another
    // root.
    for (SceneObject* r : roots) clear(r);
    for (SceneObject* r : roots) {
        // The Awake of an earlier root may have destroyed this one, or already activated it, which
        // the last condition below catches.
        if (!alive(r) || r->destroyPending_) continue;
        const SceneObject* p = r->parent();
        const bool parentActive = p ? p->activeInHierarchy_ : true;
        if (r->activeSelf_ && parentActive && !r->activeInHierarchy_) activateSubtree(r);
    }
}

// Compares the address only and does not read through it, so the pointer may belong to an object
// that is already gone. An object waiting for its end-of-frame destroy still counts as alive.
bool Engine::alive(const SceneObject* obj) const { return obj && liveObjects_.count(obj) != 0; }

SceneObject* Engine::objectById(uint64_t id) const {
    for (auto& o : objects_)
        if (o->id_ == id) return o.get();
    return nullptr;
}

// ---- the lifecycle steps, each in one place

// Awake, the first time only.
void Engine::wake(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    guarded(c, "Awake", [&] { c->Awake(); });
}

// OnEnable; Start waits for the next frame if it has not run yet.
void Engine::enable(Component* c) {
    // Set before the callback, so that an OnEnable which disables its own component gets the
    // matching OnDisable; disable() does nothing without this flag.
    c->enabledCalled_ = true;
    updatePasses(c);
    guarded(c, "OnEnable", [&] { c->OnEnable(); });
    queueStart(c);
}

void Engine::queueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStart_.push_back(c);
}

// OnDisable, if OnEnable ran and OnDisable has not since.
void Engine::disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    updatePasses(c);
    guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

// The end of a component: its sequences and delayed calls stop, OnDestroy runs once if it woke,
// and the subsystems let go of it.
void Engine::endComponent(Component* c) {
    stopRoutines(c);
    cancelInvoke(c, {});
    if (c->awoken_ && !c->destroyed_) guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    c->destroyed_ = true;
    updatePasses(c);
    for (auto& s : subsystems_) s->onComponentDestroyed(c);
}

void Engine::onComponentAdded(Component* c) {
    components_.push_back(c);
    c->order_ = nextComponentOrder_++;
    SceneObject* o = c->object_;
    if (o->building_ || !o->activeInHierarchy_) return;
    wake(c);
    // The state is tested again because Awake may have disabled the component, switched off its
    // object, led to OnEnable already or asked for the component's destruction.
    if (c->enabled_ && o->activeInHierarchy_ && !c->enabledCalled_ && !c->destroyPending_) enable(c);
}

// On an inactive object only the flag changes, and activateSubtree reads it later. Disabling
// leaves the component's sequences running; deactivating its object stops them.
void Engine::setComponentEnabled(Component* c, bool enabled) {
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    SceneObject* o = c->object_;
    if (!o || o->building_ || !o->activeInHierarchy_ || c->destroyed_) return;
    if (enabled && !c->enabledCalled_) {
        wake(c);
        enable(c);
    } else if (!enabled) {
        disable(c);
    }
}

// The bool is not used: the new state comes from activeSelf_, which must be set before the call,
// and from the parent. An object with activeSelf_ true under an inactive parent stays inactive,
// and no callback runs until the parent comes on.
void Engine::setObjectActive(SceneObject* obj, bool) {
    if (obj->building_) return;
    const SceneObject* p = obj->parent();
    const bool parentActive = p ? p->activeInHierarchy_ : true;
    const bool now = obj->activeSelf_ && parentActive;
    if (now == obj->activeInHierarchy_) return;
    if (now) activateSubtree(obj);
    else deactivateSubtree(obj);
}

void Engine::activateSubtree(SceneObject* obj) {
    obj->activeInHierarchy_ = true;
    // Walked by index because a callback may add components and move the vector's storage; the
    // children below are copied for the same reason.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_ || c->destroyPending_) continue;
        if (!obj->activeInHierarchy_) return;  // a component turned its object off again
        wake(c);
        if (c->enabled_ && !c->enabledCalled_ && obj->activeInHierarchy_) enable(c);
    }
    const std::vector<Transform*> kids = obj->transform_.children_;
    for (Transform* k : kids) {
        SceneObject* child = k->owner_;
        if (!obj->activeInHierarchy_) return;
        if (child->activeSelf_ && !child->activeInHierarchy_ && !child->building_) activateSubtree(child);
    }
}

void Engine::deactivateSubtree(SceneObject* obj) {
    // Cleared before the callbacks, so startRoutine refuses a sequence begun from OnDisable.
    // Delayed calls are not cancelled here and still come due.
    obj->activeInHierarchy_ = false;
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        disable(c);
        stopRoutines(c);
    }
    const std::vector<Transform*> kids = obj->transform_.children_;
    for (Transform* k : kids)
        if (k->owner_->activeInHierarchy_) deactivateSubtree(k->owner_);
}

// Only marks and queues; the memory stays until processDestroys. The mark hides the object from
// the type and tag searches at once and makes a second request do nothing.
void Engine::destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    pendingDestroyObjects_.push_back(obj);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    pendingDestroyComponents_.push_back(c);
}

Scene* Engine::persistentScene() {
    for (auto& s : scenes_)
        if (s->persistentScene) return s.get();
    auto s = std::make_unique<Scene>();
    s->name = "KeptAcrossLoads";
    s->handle = nextSceneHandle_++;
    s->persistentScene = true;
    scenes_.push_back(std::move(s));
    return scenes_.back().get();
}

// Given a child, this climbs to the root and keeps that whole tree. The root is then listed under
// the persistent scene, which buildScene passes over when it clears the others.
void Engine::keepAcrossLoads(SceneObject* obj) {
    if (!obj) return;
    while (obj->parent()) obj = obj->parent();
    Scene* ps = persistentScene();
    if (obj->scene_ == ps) return;
    if (obj->scene_) {
        auto& r = obj->scene_->roots;
        r.erase(std::remove(r.begin(), r.end(), obj), r.end());
    }
    ps->roots.push_back(obj);
    std::function<void(SceneObject*)> mark = [&](SceneObject* o) {
        o->scene_ = ps;
        for (Transform* c : o->transform_.children_) mark(c->owner_);
    };
    mark(obj);
}

void Engine::destroyNow(SceneObject* root) {
    // Collect the subtree, parents first.
    std::vector<SceneObject*> all;
    std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
        all.push_back(o);
        for (Transform* c : o->transform_.children_) collect(c->owner_);
    };
    collect(root);
    // Two passes over the subtree: the OnDisable calls all come before the first OnDestroy, and no
    // object of the subtree is freed until both passes are through, so callbacks can still reach
    // parents and children.
    for (SceneObject* o : all) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) disable(c.get());
        o->activeInHierarchy_ = false;
    }
    for (SceneObject* o : all)
        for (auto& c : o->components_) endComponent(c.get());
    // Unhook from the hierarchy and the scene.
    if (Transform* p = root->transform_.parent_) {
        auto& k = p->children_;
        k.erase(std::remove(k.begin(), k.end(), &root->transform_), k.end());
        root->transform_.parent_ = nullptr;
    } else if (root->scene_) {
        auto& r = root->scene_->roots;
        r.erase(std::remove(r.begin(), r.end(), root), r.end());
    }
    // These lists hold raw pointers, so they are pruned before objects_ frees the components they
    // point to.
    components_.erase(
        std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
        components_.end());
    pendingStart_.erase(
        std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->destroyed_; }),
        pendingStart_.end());
    // A sequence that is still running keeps its entry, because resumeRoutine goes on using it
    // after the coroutine returns.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done && !e->running; }),
                    routines_.end());
    std::unordered_set<const SceneObject*> gone(all.begin(), all.end());
    for (const SceneObject* o : all) liveObjects_.erase(o);
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](auto& o) { return gone.count(o.get()) > 0; }),
                   objects_.end());
}

// Callbacks may ask for further destroys. The lists are swapped out before they are walked, so
// such requests land in the emptied ones and are handled in the next round; after 64 rounds the
// rest waits for the next call.
void Engine::processDestroys() {
    for (int guard = 0; guard < 64 && (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty());
         ++guard) {
        std::vector<Component*> comps;
        comps.swap(pendingDestroyComponents_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            SceneObject* o = c->object_;
            if (o && o->destroyPending_) continue;  // goes with its object
            disable(c);
            endComponent(c);
            components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
            pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
            if (o) {
                auto& v = o->components_;
                v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
            }
        }
        std::vector<SceneObject*> objs;
        objs.swap(pendingDestroyObjects_);
        // If a parent and then its child were queued, destroying the parent has already freed the
        // child, and alive() skips the stale pointer.
        for (SceneObject* o : objs)
            if (alive(o)) destroyNow(o);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done && !e->running; }),
                    routines_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->done; }), invokes_.end());
}

}  // namespace tb
