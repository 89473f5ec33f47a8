// Making and ending an engine, the current engine, and the values it keeps for PerEngine statics.
#include "platform/core/Engine.hpp"

#include "platform/core/EngineSequences.hpp"

#include <atomic>
#include <stdexcept>

namespace tb {

Engine::Engine() : previous_(current_) { current_ = this; }

Engine::~Engine() {
    // An engine may end while a later one still lives (a test replaces its engine with a new
    // one): it is current while it tears down, so what its components do on the way out reaches
    // its own values and not the later engine's, and afterwards it leaves the chain of engines
    // made before, so no later engine falls back to it.
    Engine* const outer = current_;
    current_ = this;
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
        if (!c->destroyed_) endComponent(c);
    dropSequences();
    for (auto& s : subsystems_) s->endOfFrame();
    components_.clear();
    for (auto& list : phases_) list.clear();
    objects_.clear();
    liveObjects_.clear();
    subsystems_.clear();
    // Per-engine values last: what the objects and subsystems did on their way out reached them.
    {
        auto locals = std::move(locals_);
        locals.clear();
    }
    locals_.clear();
    if (outer == this) {
        current_ = previous_;
    } else {
        current_ = outer;
        for (Engine* e = outer; e; e = e->previous_)
            if (e->previous_ == this) {
                e->previous_ = previous_;
                break;
            }
    }
}

namespace detail {
std::unique_ptr<EngineLocalBase>* engineLocalSlot(std::size_t slot) {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (slot >= e->locals_.size()) e->locals_.resize(slot + 1);
    return &e->locals_[slot];
}
std::size_t newEngineLocalSlot() {
    static std::atomic<std::size_t> next{1};
    return next++;
}
}  // namespace detail

void Engine::noEngine() { throw std::logic_error("no engine"); }

}  // namespace tb
