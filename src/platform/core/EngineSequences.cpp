// Timed sequences (coroutines owned by a component) and delayed calls of operations by name.
#include "platform/core/EngineSequences.hpp"

#include "platform/core/ByName.hpp"
#include "platform/core/Log.hpp"

#include <algorithm>

namespace tb {

namespace {
// The sequence being resumed right now; the waits record themselves on it.
Engine::RoutineEntry* g_currentRoutine = nullptr;
}  // namespace

// The awaiters need the entry type; it is private, so they reach it through these helpers.
struct RoutineAccess {
    // Records the wait on the entry that resumeRoutine is running. `h` is the coroutine that
    // waits, which need not be the root, so resuming goes through leaf while completion and
    // destruction go through root.
    template <class F>
    static void onCurrent(std::coroutine_handle<> h, F&& f) {
        auto* e = g_currentRoutine;
        if (!e) {
            log("A timed sequence waited outside the engine's control; it will not resume.");
            return;
        }
        e->leaf = h;
        // runRoutines skips an entry suspended in the current frame, so even a wait of zero
        // seconds lasts until the next one.
        e->suspendFrame = Engine::get().time().frameCount;
        f(*e);
    }
};

// Fixes the wake-up moment in game time when the wait begins: at time 10 a wait of 2.5 gives
// wakeAt 12.5.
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
// The condition is not tried here but in runRoutines, once a frame from the next frame on, so one
// that already holds still costs a frame.
void WaitUntil::await_suspend(std::coroutine_handle<> h) {
    RoutineAccess::onCurrent(h, [&](auto& e) {
        e.wait = std::remove_reference_t<decltype(e)>::Wait::Until;
        e.until = condition;
    });
}

RoutineId Engine::startRoutine(Component* owner, Routine routine) {
    // 0 stands for "not started"; real ids count up from 1.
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
    // The sequence runs up to its first wait before this method returns and may start others,
    // which can move the vector's storage. The entry itself is on the heap, so this reference
    // holds.
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    resumeRoutine(ref);
    return ref.id;
}

void Engine::resumeRoutine(RoutineEntry& e) {
    // A sequence can start another one while it runs, so the outer entry is put back afterwards;
    // otherwise its next wait would be recorded on the wrong entry or on none.
    RoutineEntry* prev = g_currentRoutine;
    g_currentRoutine = &e;
    // While this is set, stopRoutine and stopRoutines only set e.stop, because a coroutine must
    // not be destroyed while it is executing. The request is carried out below, once control is
    // back.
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
    // Walked by index because a resumed sequence may append new ones. Those have already run up to
    // their first wait in this frame, so the frame test passes over them.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.done || e.running || e.suspendFrame >= frame) continue;
        bool due = false;
        switch (e.wait) {
            // The small tolerance keeps rounding in the summed times from delaying a wake-up by a
            // whole frame.
            case RoutineEntry::Wait::Game: due = time_.time >= e.wakeAt - 1e-9; break;
            case RoutineEntry::Wait::Real: due = time_.unscaledTime >= e.wakeAt - 1e-9; break;
            case RoutineEntry::Wait::Frame: due = true; break;
            case RoutineEntry::Wait::Until: due = !e.until || e.until(); break;
            case RoutineEntry::Wait::None: due = true; break;
        }
        if (due) resumeRoutine(*routines_[i]);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->done; }),
                    routines_.end());
}

void Engine::stopRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id && !e->done) {
            // A stopped entry is only marked as done and is erased later, since this may be called
            // from inside the loop of runRoutines.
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
    // Each call adds an entry of its own, so asking twice for the same operation runs it twice.
    // With the frame stored below, a delay of 0 comes due in the next frame.
    e->at = time_.time + delay;
    e->repeat = repeat;
    e->frame = time_.frameCount;
    invokes_.push_back(std::move(e));
}

void Engine::cancelInvoke(Component* owner, std::string_view op) {
    // Only marks the entries, because an operation may cancel itself while runInvokes is walking
    // the list.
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
        // The owner's active or enabled state is not tested, so delayed calls also reach a
        // switched-off component.
        if (e->done || e->frame >= frame || time_.time < e->at - 1e-9) continue;
        Component* c = e->owner;
        const std::string op = e->op;
        // Updated before the call, so that a cancelInvoke made inside the operation has the last
        // word. An entry runs at most once a frame: due at 1.0 with repeat 0.1, at time 1.35 it
        // runs once, moves to 1.1 and catches up in the following frames.
        if (e->repeat > 0) {
            e->at += e->repeat;
        } else {
            e->done = true;
        }
        guarded(c, op.c_str(), [&] {
            // A non-empty result is an error text and is logged; a repeating entry stays scheduled
            // even then.
            const std::string err = ByName::invoke ? ByName::invoke(*c, op) : "no operations are registered";
            if (!err.empty()) logf("Invoke {}.{}: {}", c->typeName(), op, err);
        });
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->done; }), invokes_.end());
}

}  // namespace tb
