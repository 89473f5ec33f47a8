#include "platform/core/Engine.hpp"

#include "platform/core/Log.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <unordered_set>

namespace tb {

namespace {
Engine* g_engine = nullptr;
}

// ------------------------------------------------------------------ sequences

struct Engine::RoutineEntry {
    enum class Wait { None, Game, Real, Frame, Until };
    RoutineId id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Wait wait = Wait::None;
    double wakeAt = 0;
    long long suspendFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool stop = false;
    bool done = false;
};

struct Engine::InvokeEntry {
    Component* owner = nullptr;
    std::string op;
    double at = 0;
    float repeat = -1;
    long long frame = 0;
    bool done = false;
};

namespace {
// The sequence being resumed right now; the waits record themselves on it.
Engine::RoutineEntry* g_currentRoutine = nullptr;
}  // namespace

// The awaiters need the entry type; it is private, so they reach it through these helpers.
struct RoutineAccess {
    template <class F>
    static void onCurrent(std::coroutine_handle<> h, F&& f) {
        auto* e = g_currentRoutine;
        if (!e) {
            log("A timed sequence waited outside the engine's control; it will not resume.");
            return;
        }
        e->leaf = h;
        e->suspendFrame = Engine::get().time().frameCount;
        f(*e);
    }
};

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) {
    RoutineAccess::onCurrent(h, [&](auto& e) {
        e.wait = std::remove_reference_t<decltype(e)>::Wait::Game;
        e.wakeAt = Engine::get().time().time + seconds;
    });
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) {
    RoutineAccess::onCurrent(h, [&](auto& e) {
        e.wait = std::remove_reference_t<decltype(e)>::Wait::Real;
        e.wakeAt = Engine::get().time().unscaledTime + seconds;
    });
}
void NextFrame::await_suspend(std::coroutine_handle<> h) {
    RoutineAccess::onCurrent(h, [&](auto& e) { e.wait = std::remove_reference_t<decltype(e)>::Wait::Frame; });
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) {
    RoutineAccess::onCurrent(h, [&](auto& e) {
        e.wait = std::remove_reference_t<decltype(e)>::Wait::Until;
        e.until = condition;
    });
}

// ------------------------------------------------------------------ engine

Engine::Engine() : previous_(g_engine) { g_engine = this; }

Engine::~Engine() {
    // Tear down without running game callbacks into a half-dead engine: sequences first.
    auto dropSequences = [this] {
        for (auto& r : routines_)
            if (r->root && !r->done) r->root.destroy();
        routines_.clear();
        invokes_.clear();
    };
    dropSequences();
    // Every component still alive hears that it ends, as on any destroy, while all objects are
    // still there: a scene singleton or a persistent one forgets itself here, or the next engine
    // of the process would find it dangling. What those calls start is dropped unrun.
    const std::vector<Component*> live = components_;
    for (Component* c : live)
        if (c->awoken_ && !c->destroyed_) {
            guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            c->destroyed_ = true;
        }
    dropSequences();
    for (auto& s : subsystems_) s->endOfFrame();
    components_.clear();
    for (auto& list : phaseLists_) list.clear();
    objects_.clear();
    subsystems_.clear();
    // Per-engine values last: what the objects and subsystems did on their way out reached them.
    {
        auto locals = std::move(locals_);
        locals.clear();
    }
    locals_.clear();
    if (g_engine == this) g_engine = previous_;
}

namespace detail {
std::unique_ptr<EngineLocalBase>* engineLocalSlot(std::size_t slot) {
    Engine* e = g_engine;
    if (!e) return nullptr;
    if (slot >= e->locals_.size()) e->locals_.resize(slot + 1);
    return &e->locals_[slot];
}
std::size_t newEngineLocalSlot() {
    static std::atomic<std::size_t> next{1};
    return next++;
}
}  // namespace detail

Engine& Engine::get() {
    if (!g_engine) throw std::logic_error("no engine");
    return *g_engine;
}
Engine* Engine::current() { return g_engine; }

template <class F>
void Engine::guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        logf("Exception in {}.{} on {}: {}", c->typeName(), what, c->object() ? c->object()->path() : "?", ex.what());
    }
}

bool Engine::liveAndActive(const Component* c) {
    return !c->destroyPending_ && !c->destroyed_ && c->object_ && c->object_->activeInHierarchy_ &&
           !c->object_->destroyPending_;
}

size_t Engine::phaseIndex(unsigned char idleBit) {
    switch (idleBit) {
        case Component::kIdleFixedUpdate: return 0;
        case Component::kIdleUpdate: return 1;
        case Component::kIdleLateUpdate: return 2;
        default: return 3;
    }
}

// Calls fn on every started, enabled, live component that has this per-frame call of its own.
template <class Fn>
void Engine::forEachLive(unsigned char idleBit, Fn&& fn) {
    std::vector<Component*>& list = phaseLists_[phaseIndex(idleBit)];
    bool foundIdle = false;
    // By index: a call may add components, which join the end of the list.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->idlePhases_ & idleBit) {
            foundIdle = true;
            continue;
        }
        if (!c->started_ || !c->enabledCalled_ || c->destroyed_) continue;
        fn(c);
        if (c->idlePhases_ & idleBit) foundIdle = true;  // it reached the default just now
    }
    if (foundIdle) std::erase_if(list, [idleBit](Component* c) { return (c->idlePhases_ & idleBit) != 0; });
}

// Drops destroyed components from the frame passes' lists: all of them, or just `only`.
void Engine::forgetDestroyed(Component* only) {
    for (auto& list : phaseLists_) {
        if (only) list.erase(std::remove(list.begin(), list.end(), only), list.end());
        else std::erase_if(list, [](Component* c) { return c->destroyed_; });
    }
}

void Engine::frame(float realDt) {
    TimeState& t = time_;
    t.frameCount++;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    t.deltaTime = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    runStarts();
    runFixedSteps();
    forEachLive(Component::kIdleUpdate, [&](Component* c) { guarded(c, "Update", [&] { c->Update(); }); });
    drainQueue();
    runRoutines();
    runInvokes();
    forEachLive(Component::kIdleLateUpdate, [&](Component* c) { guarded(c, "LateUpdate", [&] { c->LateUpdate(); }); });
    forEachLive(Component::kIdleOnGUI, [&](Component* c) { guarded(c, "OnGUI", [&] { c->OnGUI(); }); });
    if (renderHook) renderHook();
    endOfFrame();
}

void Engine::runStarts() {
    // Components enabled during a Start wait for the next frame.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        c->startQueued_ = false;
        if (c->started_ || c->destroyed_) continue;
        if (!c->enabledCalled_) continue;  // queued again when it is next enabled
        c->started_ = true;
        guarded(c, "Start", [&] { c->Start(); });
    }
}

void Engine::runFixedSteps() {
    TimeState& t = time_;
    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    const double dt = t.fixedDeltaTime;
    while (fixedAccumulator_ >= dt * (1.0 - 1e-9) && steps < t.maxStepsPerFrame) {
        t.inFixedStep = true;
        t.fixedTime += dt;
        forEachLive(Component::kIdleFixedUpdate, [&](Component* c) { guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
        for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->physicsStep(float(dt));
        t.inFixedStep = false;
        fixedAccumulator_ -= dt;
        ++steps;
    }
    if (steps == t.maxStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, dt);
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::post(std::function<void()> action) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(action));
}

void Engine::drainQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& a : batch) {
        try {
            a();
        } catch (const std::exception& ex) {
            logf("Exception in a main-thread action: {}", ex.what());
        }
    }
    // A service may add another while its queue runs: index, not iterators.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->frameQueue();
}

// ---- sequences

RoutineId Engine::startRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return 0;
    if (!owner->object_ || !owner->object_->activeInHierarchy_ || owner->destroyed_) {
        logf("Coroutine couldn't be started because the game object '{}' is inactive!",
             owner->object_ ? owner->object_->name : std::string("?"));
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = owner;
    e->root = routine.release();
    e->leaf = e->root;
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    resumeRoutine(ref);
    return ref.id;
}

void Engine::resumeRoutine(RoutineEntry& e) {
    RoutineEntry* prev = g_currentRoutine;
    g_currentRoutine = &e;
    e.running = true;
    e.wait = RoutineEntry::Wait::None;
    e.until = nullptr;
    auto leaf = e.leaf;
    leaf.resume();
    e.running = false;
    g_currentRoutine = prev;
    if (e.root.done()) {
        if (auto err = e.root.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                logf("Exception in a timed sequence of {} on {}: {}", e.owner->typeName(),
                     e.owner->object() ? e.owner->object()->path() : "?", ex.what());
            } catch (...) {
                log("Unknown exception in a timed sequence");
            }
        }
        e.root.destroy();
        e.done = true;
    } else if (e.stop) {
        e.root.destroy();
        e.done = true;
    } else if (e.wait == RoutineEntry::Wait::None) {
        e.wait = RoutineEntry::Wait::Frame;  // an awaiter of its own: look again next frame
        e.suspendFrame = time_.frameCount;
    }
}

void Engine::runRoutines() {
    const long long frame = time_.frameCount;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.done || e.running || e.suspendFrame >= frame) continue;
        bool due = false;
        switch (e.wait) {
            case RoutineEntry::Wait::Game: due = time_.time >= e.wakeAt - 1e-9; break;
            case RoutineEntry::Wait::Real: due = time_.unscaledTime >= e.wakeAt - 1e-9; break;
            case RoutineEntry::Wait::Frame: due = true; break;
            case RoutineEntry::Wait::Until: due = !e.until || e.until(); break;
            case RoutineEntry::Wait::None: due = true; break;
        }
        if (due) resumeRoutine(*routines_[i]);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done; }), routines_.end());
}

void Engine::stopRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id && !e->done) {
            if (e->running) {
                e->stop = true;
            } else {
                e->root.destroy();
                e->done = true;
            }
        }
}

void Engine::stopRoutines(Component* owner) {
    for (auto& e : routines_)
        if (e->owner == owner && !e->done) {
            if (e->running) {
                e->stop = true;
            } else {
                e->root.destroy();
                e->done = true;
            }
        }
}

size_t Engine::runningRoutines() const {
    size_t n = 0;
    for (auto& e : routines_) n += e->done ? 0 : 1;
    return n;
}

// ---- delayed calls

void Engine::invoke(Component* owner, std::string_view op, float delay, float repeat) {
    auto e = std::make_unique<InvokeEntry>();
    e->owner = owner;
    e->op = std::string(op);
    e->at = time_.time + delay;
    e->repeat = repeat;
    e->frame = time_.frameCount;
    invokes_.push_back(std::move(e));
}

void Engine::cancelInvoke(Component* owner, std::string_view op) {
    for (auto& e : invokes_)
        if (e->owner == owner && (op.empty() || e->op == op)) e->done = true;
}

bool Engine::isInvoking(const Component* owner, std::string_view op) const {
    for (auto& e : invokes_)
        if (!e->done && e->owner == owner && (op.empty() || e->op == op)) return true;
    return false;
}

void Engine::runInvokes() {
    const long long frame = time_.frameCount;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->done || e->frame >= frame || time_.time < e->at - 1e-9) continue;
        Component* c = e->owner;
        const std::string op = e->op;
        if (e->repeat > 0) {
            e->at += e->repeat;
        } else {
            e->done = true;
        }
        guarded(c, op.c_str(), [&] {
            const std::string err = TypeRegistry::get().invoke(*c, op);
            if (!err.empty()) logf("Invoke {}.{}: {}", c->typeName(), op, err);
        });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->done; }), invokes_.end());
}

// ---- objects and lifecycle

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* o = obj.get();
    o->id_ = nextId_++;
    objects_.push_back(std::move(obj));
    if (parent) {
        o->scene_ = parent->scene_;
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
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

SceneObject* Engine::createBuildingObject(Scene& scene, std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(this, std::move(name));
    SceneObject* o = obj.get();
    o->id_ = nextId_++;
    o->building_ = true;
    o->activeInHierarchy_ = false;
    objects_.push_back(std::move(obj));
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
    for (SceneObject* r : roots) clear(r);
    for (SceneObject* r : roots) {
        if (!alive(r) || r->destroyPending_) continue;
        const SceneObject* p = r->parent();
        const bool parentActive = p ? p->activeInHierarchy_ : true;
        if (r->activeSelf_ && parentActive && !r->activeInHierarchy_) activateSubtree(r);
    }
}

bool Engine::alive(const SceneObject* obj) const {
    if (!obj) return false;
    for (auto& o : objects_)
        if (o.get() == obj) return true;
    return false;
}

SceneObject* Engine::objectById(uint64_t id) const {
    for (auto& o : objects_)
        if (o->id_ == id) return o.get();
    return nullptr;
}

void Engine::onComponentAdded(Component* c) {
    components_.push_back(c);
    for (auto& list : phaseLists_) list.push_back(c);
    SceneObject* o = c->object_;
    if (o->building_ || !o->activeInHierarchy_) return;
    c->awoken_ = true;
    guarded(c, "Awake", [&] { c->Awake(); });
    if (c->enabled_ && o->activeInHierarchy_ && !c->enabledCalled_ && !c->destroyPending_) {
        c->enabledCalled_ = true;
        guarded(c, "OnEnable", [&] { c->OnEnable(); });
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.push_back(c);
        }
    }
}

void Engine::setComponentEnabled(Component* c, bool enabled) {
    if (c->enabled_ == enabled) return;
    c->enabled_ = enabled;
    SceneObject* o = c->object_;
    if (!o || o->building_ || !o->activeInHierarchy_ || c->destroyed_) return;
    if (enabled && !c->enabledCalled_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(c, "Awake", [&] { c->Awake(); });
        }
        c->enabledCalled_ = true;
        guarded(c, "OnEnable", [&] { c->OnEnable(); });
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStart_.push_back(c);
        }
    } else if (!enabled && c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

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
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->destroyed_ || c->destroyPending_) continue;
        if (!obj->activeInHierarchy_) return;  // a component turned its object off again
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(c, "Awake", [&] { c->Awake(); });
        }
        if (c->enabled_ && !c->enabledCalled_ && obj->activeInHierarchy_) {
            c->enabledCalled_ = true;
            guarded(c, "OnEnable", [&] { c->OnEnable(); });
            if (!c->started_ && !c->startQueued_) {
                c->startQueued_ = true;
                pendingStart_.push_back(c);
            }
        }
    }
    const std::vector<Transform*> kids = obj->transform_.children_;
    for (Transform* k : kids) {
        SceneObject* child = k->owner_;
        if (!obj->activeInHierarchy_) return;
        if (child->activeSelf_ && !child->activeInHierarchy_ && !child->building_) activateSubtree(child);
    }
}

void Engine::deactivateSubtree(SceneObject* obj) {
    obj->activeInHierarchy_ = false;
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            guarded(c, "OnDisable", [&] { c->OnDisable(); });
        }
        stopRoutines(c);
    }
    const std::vector<Transform*> kids = obj->transform_.children_;
    for (Transform* k : kids)
        if (k->owner_->activeInHierarchy_) deactivateSubtree(k->owner_);
}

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
    for (SceneObject* o : all) {
        o->destroyPending_ = true;
        for (auto& c : o->components_)
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                guarded(c.get(), "OnDisable", [&] { c->OnDisable(); });
            }
        o->activeInHierarchy_ = false;
    }
    for (SceneObject* o : all)
        for (auto& c : o->components_) {
            Component* comp = c.get();
            stopRoutines(comp);
            cancelInvoke(comp, {});
            if (comp->awoken_ && !comp->destroyed_) guarded(comp, "OnDestroy", [&] { comp->OnDestroy(); });
            comp->destroyed_ = true;
            for (auto& s : subsystems_) s->onComponentDestroyed(comp);
        }
    // Unhook from the hierarchy and the scene.
    if (Transform* p = root->transform_.parent_) {
        auto& k = p->children_;
        k.erase(std::remove(k.begin(), k.end(), &root->transform_), k.end());
        root->transform_.parent_ = nullptr;
    } else if (root->scene_) {
        auto& r = root->scene_->roots;
        r.erase(std::remove(r.begin(), r.end(), root), r.end());
    }
    components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
                      components_.end());
    forgetDestroyed(nullptr);
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](Component* c) { return c->destroyed_; }),
                        pendingStart_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done && !e->running; }),
                    routines_.end());
    std::unordered_set<const SceneObject*> gone(all.begin(), all.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](auto& o) { return gone.count(o.get()) > 0; }),
                   objects_.end());
}

void Engine::processDestroys() {
    for (int guard = 0; guard < 64 && (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty()); ++guard) {
        std::vector<Component*> comps;
        comps.swap(pendingDestroyComponents_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            SceneObject* o = c->object_;
            if (o && o->destroyPending_) continue;  // goes with its object
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            stopRoutines(c);
            cancelInvoke(c, {});
            if (c->awoken_) guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            c->destroyed_ = true;
            for (auto& s : subsystems_) s->onComponentDestroyed(c);
            components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
            forgetDestroyed(c);
            pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), c), pendingStart_.end());
            if (o) {
                auto& v = o->components_;
                v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
            }
        }
        std::vector<SceneObject*> objs;
        objs.swap(pendingDestroyObjects_);
        for (SceneObject* o : objs)
            if (alive(o)) destroyNow(o);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done && !e->running; }),
                    routines_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->done; }), invokes_.end());
}

void Engine::endOfFrame() {
    processDestroys();
    processLoads();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->endOfFrame();
}

// ---- scenes

Scene& Engine::scratchScene(const std::string& name) {
    scratch_.push_back(std::make_unique<Scene>());
    scratch_.back()->name = name;
    scratch_.back()->handle = nextSceneHandle_++;
    return *scratch_.back();
}

void Engine::loadFirstScene(const std::string& name) {
    buildScene(name, false);
    processLoads();
}

void Engine::loadScene(const std::string& name, bool additive) { pendingLoads_.push_back({name, additive}); }

void Engine::processLoads() {
    for (int guard = 0; guard < 16 && !pendingLoads_.empty(); ++guard) {
        std::vector<LoadRequest> batch;
        batch.swap(pendingLoads_);
        for (auto& r : batch) buildScene(r.name, r.additive);
        processDestroys();
    }
}

void Engine::buildScene(const std::string& name, bool additive) {
    if (!sceneSource_) throw std::runtime_error("no scene source to load \"" + name + "\" from");
    if (!sceneSource_->has(name)) throw std::runtime_error("there is no scene named \"" + name + "\"");
    if (!additive) {
        // Everything not marked persistent goes, then the new scene is built.
        std::vector<SceneObject*> roots;
        for (auto& s : scenes_)
            if (!s->persistentScene)
                for (SceneObject* r : s->roots) roots.push_back(r);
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
    if (!additive) activeScene_ = s;
    try {
        sceneSource_->build(*this, *s);
    } catch (...) {
        std::vector<SceneObject*> roots = s->roots;
        for (SceneObject* r : roots)
            if (alive(r)) destroyNow(r);
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; }), scenes_.end());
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

// ------------------------------------------------------------------ objects

SceneObject::SceneObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine), transform_(this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::parent() const {
    return transform_.parent_ ? transform_.parent_->owner_ : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->setObjectActive(this, active);
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    engine_->onComponentAdded(raw);
    return raw;
}

Component* SceneObject::getComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyPending_ && isInstanceOf(*c, typeName)) return c.get();
    return nullptr;
}

SceneObject* SceneObject::findChild(std::string_view p) const {
    Transform* t = transform_.find(p);
    return t ? t->owner_ : nullptr;
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const SceneObject* o = parent(); o; o = o->parent()) p = o->name + "/" + p;
    return p;
}

void SceneObject::onParentChanged() {
    // Scene membership follows the new parent; a parentless object is a root of its scene.
    Scene* newScene = parent() ? parent()->scene_ : scene_;
    if (scene_) {
        auto& r = scene_->roots;
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    std::function<void(SceneObject*)> mark = [&](SceneObject* o) {
        o->scene_ = newScene;
        for (Transform* c : o->transform_.children_) mark(c->owner_);
    };
    mark(this);
    if (!parent() && scene_) scene_->roots.push_back(this);
    if (!building_) engine_->setObjectActive(this, activeSelf_);
}

// ------------------------------------------------------------------ components

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool e) {
    if (object_) object_->engine().setComponentEnabled(this, e);
    else enabled_ = e;
}

bool Component::isActiveAndEnabled() const { return enabledCalled_; }

RoutineId Component::StartCoroutine(Routine routine) {
    return object_ ? object_->engine().startRoutine(this, std::move(routine)) : 0;
}
void Component::StopCoroutine(RoutineId id) {
    if (object_) object_->engine().stopRoutine(id);
}
void Component::StopAllCoroutines() {
    if (object_) object_->engine().stopRoutines(this);
}
void Component::Invoke(std::string_view op, float delay) {
    if (object_) object_->engine().invoke(this, op, delay, -1);
}
void Component::InvokeRepeating(std::string_view op, float delay, float repeat) {
    if (object_) object_->engine().invoke(this, op, delay, repeat);
}
void Component::CancelInvoke() {
    if (object_) object_->engine().cancelInvoke(this, {});
}
void Component::CancelInvoke(std::string_view op) {
    if (object_ && !op.empty()) object_->engine().cancelInvoke(this, op);
}
bool Component::IsInvoking(std::string_view op) const {
    return object_ && object_->engine().isInvoking(this, op);
}

// ------------------------------------------------------------------ time

float Time::timeScale() { return Engine::get().time().timeScale; }
void Time::setTimeScale(float s) { Engine::get().time().timeScale = s < 0 ? 0 : s; }
float Time::deltaTime() {
    auto& t = Engine::get().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::get().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::get().time().fixedDeltaTime; }
double Time::time() {
    auto& t = Engine::get().time();
    return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return Engine::get().time().unscaledTime; }
long long Time::frameCount() { return Engine::get().time().frameCount; }

}  // namespace tb
