// The frame loop: one frame's passes in their order, the physics steps, the main-thread queue.
#include "platform/core/Engine.hpp"

#include "platform/core/Log.hpp"

#include <algorithm>

namespace tb {

// The indexes must agree with updatePasses(), which takes 1 << i as the idle bit of phases_[i].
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
    phases_[phaseIndex(idleBit)].walk([&](Component* c) {
        fn(c);
        // Returning false drops c from the list; inPasses_ must lose the bit as well, or
        // updatePasses() would take c for still listed.
        if (!(c->idlePhases_ & idleBit)) return true;
        c->inPasses_ &= static_cast<unsigned char>(~idleBit);  // it reached the default just now
        return false;
    });
}

void Engine::updatePasses(Component* c) {
    const bool live = c->started_ && c->enabledCalled_ && !c->destroyed_;
    for (size_t i = 0; i < phases_.size(); ++i) {
        const auto bit = static_cast<unsigned char>(1u << i);  // the idle bit of phases_[i]
        const bool want = live && !(c->idlePhases_ & bit);
        // inPasses_ records which lists hold c, so a repeated call never adds it twice. Past this
        // line the two differ, so flipping the bit is enough.
        if (want == ((c->inPasses_ & bit) != 0)) continue;
        if (want) phases_[i].add(c->order_, c);
        else phases_[i].remove(c->order_);
        c->inPasses_ ^= bit;
    }
}

void Engine::frame(float realDt) {
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->frameStart(realDt);
    TimeState& t = time_;
    t.frameCount++;
    t.unscaledDeltaTime = realDt;
    t.unscaledTime += realDt;
    // The cap comes before the scale: a 0.5 s frame with a maximum of 0.1 and a timeScale of 2
    // gives 0.2, while unscaledTime takes the full 0.5.
    t.deltaTime = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    using P = FrameProfile;
    FrameProfile* prof = profile_;
    if (prof) ++prof->frames;
    {
        P::Scope s(prof, P::Starts);
        runStarts();
    }
    runFixedSteps();
    {
        P::Scope s(prof, P::Update);
        forEachLive(Component::kIdleUpdate, [&](Component* c) { guarded(c, "Update", [&] { c->Update(); }); });
    }
    {
        P::Scope s(prof, P::Queue);
        drainQueue();
    }
    {
        P::Scope s(prof, P::Routines);
        runRoutines();
        runInvokes();
    }
    {
        P::Scope s(prof, P::LateUpdate);
        forEachLive(Component::kIdleLateUpdate,
                    [&](Component* c) { guarded(c, "LateUpdate", [&] { c->LateUpdate(); }); });
    }
    {
        P::Scope s(prof, P::OnGUI);
        forEachLive(Component::kIdleOnGUI, [&](Component* c) { guarded(c, "OnGUI", [&] { c->OnGUI(); }); });
    }
    if (renderHook) {
        P::Scope s(prof, P::Render);
        renderHook();
    }
    P::Scope s(prof, P::EndOfFrame);
    endOfFrame();
}

// Only the pointer is kept, so the profile must live until another or null is set. Subsystems
// added later get it from addSubsystem().
void Engine::setProfile(FrameProfile* profile) {
    profile_ = profile;
    for (auto& s : subsystems_) s->profile = profile;
}

void Engine::runStarts() {
    // Components enabled during a Start wait for the next frame.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
        c->startQueued_ = false;
        if (c->started_ || c->destroyed_) continue;
        if (!c->enabledCalled_) continue;  // queued again when it is next enabled
        // Set before Start() runs, so a Start that throws is logged and not tried again, and the
        // component still joins this frame's passes.
        c->started_ = true;
        updatePasses(c);
        guarded(c, "Start", [&] { c->Start(); });
    }
}

void Engine::runFixedSteps() {
    TimeState& t = time_;
    fixedAccumulator_ += t.deltaTime;
    int steps = 0;
    const double dt = t.fixedDeltaTime;
    // With a step of 0.02, 0.05 gathered runs two steps and leaves 0.01 for the next frame. The
    // tolerance lets a step run when rounding leaves the sum just short.
    while (fixedAccumulator_ >= dt * (1.0 - 1e-9) && steps < t.maxStepsPerFrame) {
        t.inFixedStep = true;
        t.fixedTime += dt;
        {
            FrameProfile::Scope s(profile_, FrameProfile::FixedUpdate);
            forEachLive(Component::kIdleFixedUpdate,
                        [&](Component* c) { guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
        }
        for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->physicsStep(float(dt));
        t.inFixedStep = false;
        fixedAccumulator_ -= dt;
        ++steps;
    }
    // At the step limit the backlog is cut to one step at most: with a limit of 5 and 0.2
    // gathered, five steps use 0.1 and the remaining 0.1 becomes 0.02.
    if (steps == t.maxStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, dt);
    // The tolerance above can leave a tiny negative rest.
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
        // Swapped out under the lock and run without it, so an action may itself call post(); what
        // it posts waits for the next frame.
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

void Engine::sceneWaking(Scene& scene, const std::vector<SceneObject*>& roots) {
    if (beforeSceneWakes) beforeSceneWakes(scene, roots);
    // The scene counts as replacing when it is already the active one, so activeScene_ must be set
    // before this call.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->beforeSceneWakes(scene, &scene == activeScene_);
}

void Engine::endOfFrame() {
    processDestroys();
    processLoads();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->endOfFrame();
}

}  // namespace tb
