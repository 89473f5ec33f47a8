#pragma once
// The engine: owns every scene object, runs the frame loop, the timed sequences and delayed
// calls, and the scene loads.
//
// Frame order: input (filled by the host before frame()) -> Start of new components -> physics
// steps (each: FixedUpdate of all, then every subsystem's physicsStep) -> Update -> actions posted
// to the main-thread queue -> timed sequences and delayed calls that are due -> LateUpdate ->
// OnGUI and the host's render hook -> end of frame: pending destroys, pending scene loads,
// subsystems' endOfFrame (the preference save).
#include "platform/core/Component.hpp"
#include "platform/core/FrameProfile.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/PhaseList.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <vector>

namespace tb {

// A loaded scene. Objects made at run time join the active scene.
class Scene {
public:
    std::string name;
    int handle = 0;
    bool persistentScene = false;  // the holder of objects that survive scene loads
    std::vector<SceneObject*> roots;
};

// Engine services outside the object model (physics world, preference save, ...).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    // First thing in every frame, before anything reads the input the host has just filled
    // (a recording keeps it here, a replay puts its own in its place).
    virtual void frameStart(float /*realDt*/) {}
    // A scene's objects exist and none of them has woken yet; `replacing` unless it is built beside
    // the loaded scenes.
    virtual void beforeSceneWakes(Scene& /*scene*/, bool /*replacing*/) {}
    virtual void physicsStep(float /*dt*/) {}
    virtual void endOfFrame() {}
    virtual void onComponentDestroyed(Component* /*c*/) {}
    // Runs in the main-thread queue phase of every frame, after the engine's own queue (a
    // service's own queue of actions posted from its threads).
    virtual void frameQueue() {}
    // The engine's profile while one is set (Engine::setProfile); a subsystem adds its phases.
    FrameProfile* profile = nullptr;
};

// Builds scenes by name; the content library (scene/ContentLoader.hpp) is the one the game uses.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Builds the named scene's objects into `scene`; throws ContentError on bad content.
    virtual void build(Engine& engine, Scene& scene) = 0;
    virtual bool has(const std::string& name) const = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one made that still lives). Inline: the time and
    // every PerEngine value ask for it many times a frame.
    static Engine& get() {
        if (!current_) noEngine();
        return *current_;
    }
    static Engine* current() { return current_; }

    // ---- frame loop
    void frame(float realDeltaSeconds);
    // The host's drawing, called after OnGUI in each frame.
    std::function<void()> renderHook;
    // While set, every frame adds the time of each of its phases to `profile` (null: none).
    void setProfile(FrameProfile* profile);
    FrameProfile* profile() const { return profile_; }
    // Called by the scene source when a scene's objects exist and none of them has woken yet
    // (scenario scripts preset fields here).
    std::function<void(Scene& scene, const std::vector<SceneObject*>& roots)> beforeSceneWakes;
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    // Game time gathered toward the next physics step; kept and put back with the time by replays.
    double fixedAccumulator() const { return fixedAccumulator_; }
    void setFixedAccumulator(double seconds) { fixedAccumulator_ = seconds; }
    // What scene sources call once a scene's objects exist: the hook above, then every subsystem.
    void sceneWaking(Scene& scene, const std::vector<SceneObject*>& roots);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    // ---- objects
    // A new active object in the active scene (or under `parent`).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Destroyed at the end of this frame, children with it.
    void destroy(SceneObject* obj);
    void destroy(Component* c);
    // Keeps a root object (and its subtree) across replacing scene loads.
    void keepAcrossLoads(SceneObject* obj);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    SceneObject* objectById(uint64_t id) const;
    bool alive(const SceneObject* obj) const;

    // ---- finding (active objects only, in load order)
    template <class T>
    T* findObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && liveAndActive(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && liveAndActive(c)) out.push_back(t);
        return out;
    }
    // Name or "Root/Child" path; active objects only.
    SceneObject* find(std::string_view nameOrPath) const;
    // Like find, but inactive objects count too (scripts and tools use it).
    SceneObject* findAny(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    const std::vector<Component*>& allComponents() const { return components_; }

    // ---- scenes
    void setSceneSource(std::shared_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
    SceneSource* sceneSource() const { return sceneSource_.get(); }
    // Builds the first scene now (before the first frame).
    void loadFirstScene(const std::string& name);
    // Replacing loads happen at the end of the frame; additive ones too, beside the loaded scenes.
    void loadScene(const std::string& name, bool additive = false);
    Scene* activeScene() const { return activeScene_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Scenes built so far in this process (a load counts once it has been built).
    int scenesBuilt() const { return scenesBuilt_; }
    // Used by scene sources: a new object in `scene` whose lifecycle waits for activateBuilt().
    SceneObject* createBuildingObject(Scene& scene, std::string name, SceneObject* parent);
    // Runs Awake/OnEnable for freshly built objects (roots first, in hierarchy order).
    void activateBuilt(const std::vector<SceneObject*>& roots);
    // Removes objects at once, without lifecycle calls beyond those already made (inert builds).
    void discard(SceneObject* root) { destroyNow(root); }
    // Inert objects for checks and tools: a scene that is not among the loaded ones.
    Scene& scratchScene(const std::string& name);
    const std::vector<std::unique_ptr<Scene>>& scratchScenes() const { return scratch_; }

    // ---- subsystems
    void addSubsystem(std::unique_ptr<Subsystem> s) {
        s->profile = profile_;
        subsystems_.push_back(std::move(s));
    }
    template <class T>
    T* subsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- main-thread queue (safe from any thread)
    void post(std::function<void()> action);

    // ---- sequences and delayed calls (used by Component)
    RoutineId startRoutine(Component* owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(Component* owner);
    size_t runningRoutines() const;
    void invoke(Component* owner, std::string_view op, float delay, float repeat);
    void cancelInvoke(Component* owner, std::string_view op);  // empty op: all
    bool isInvoking(const Component* owner, std::string_view op) const;

    // ---- lifecycle plumbing (used by SceneObject and Component)
    void onComponentAdded(Component* c);
    void setComponentEnabled(Component* c, bool enabled);
    void setObjectActive(SceneObject* obj, bool active);

    // Calls a component callback; an exception is logged with the component's name and the game
    // goes on, as a player would expect.
    template <class F>
    void guarded(Component* c, const char* what, F&& f);

    struct RoutineEntry;
    struct InvokeEntry;

private:
    friend std::unique_ptr<EngineLocalBase>* detail::engineLocalSlot(std::size_t slot);
    static inline Engine* current_ = nullptr;
    [[noreturn]] static void noEngine();
    static bool liveAndActive(const Component* c);
    void runStarts();
    void runFixedSteps();
    template <class Fn>
    void forEachLive(unsigned char idleBit, Fn&& fn);
    void runRoutines();
    void runInvokes();
    void drainQueue();
    void endOfFrame();
    void processDestroys();
    void processLoads();
    void buildScene(const std::string& name, bool additive);
    void wake(Component* c);
    void enable(Component* c);
    void queueStart(Component* c);
    void disable(Component* c);
    void endComponent(Component* c);
    void activateSubtree(SceneObject* obj);
    void deactivateSubtree(SceneObject* obj);
    void destroyNow(SceneObject* obj);
    void resumeRoutine(RoutineEntry& e);
    Scene* persistentScene();

    // The values of every PerEngine static, by slot; kept until the very end of the engine.
    std::vector<std::unique_ptr<EngineLocalBase>> locals_;
    TimeState time_;
    double fixedAccumulator_ = 0;
    bool quit_ = false;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unordered_set<const SceneObject*> liveObjects_;  // the objects of objects_, for alive()
    std::vector<Component*> components_;                  // in creation order
    // For each per-frame call (FixedUpdate, Update, LateUpdate, OnGUI), the started, enabled,
    // live components that may have it of their own, in creation order; a component leaves a list
    // for good the first time the call reaches the default it did not override. A frame pass walks
    // only its list.
    std::array<PhaseList, 4> phases_;
    std::uint64_t nextComponentOrder_ = 1;
    static size_t phaseIndex(unsigned char idleBit);
    // Puts c into the lists it belongs in now, or takes it out; called whenever it starts, is
    // enabled or disabled, or dies.
    void updatePasses(Component* c);
    std::vector<Component*> pendingStart_;
    std::vector<SceneObject*> pendingDestroyObjects_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    int scenesBuilt_ = 0;
    struct LoadRequest {
        std::string name;
        bool additive;
    };
    std::vector<LoadRequest> pendingLoads_;
    std::shared_ptr<SceneSource> sceneSource_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    FrameProfile* profile_ = nullptr;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    RoutineId nextRoutineId_ = 1;
    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    Engine* previous_ = nullptr;
    std::vector<std::unique_ptr<Scene>> scratch_;
};

template <class F>
inline void Engine::guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        logf("Exception in {}.{} on {}: {}", c->typeName(), what, c->object() ? c->object()->path() : "?", ex.what());
    }
}

}  // namespace tb
