/*
 * Forwards a component's requests to the engine of the object it sits on. Before it has an object,
 * setEnabled just stores the flag, StartCoroutine returns 0 and the timed calls do nothing.
 */
#include "platform/core/Component.hpp"

#include "platform/core/Engine.hpp"

namespace tb {

Component::~Component() = default;

// Needs an owning object; unlike the calls below it does not test for one.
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
    // The repeat of -1 marks a single call.
    if (object_) object_->engine().invoke(this, op, delay, -1);
}
void Component::InvokeRepeating(std::string_view op, float delay, float repeat) {
    if (object_) object_->engine().invoke(this, op, delay, repeat);
}
void Component::CancelInvoke() {
    if (object_) object_->engine().cancelInvoke(this, {});
}
void Component::CancelInvoke(std::string_view op) {
    // The overload above passes an empty name to cancel everything, so an empty one is ignored
    // here.
    if (object_ && !op.empty()) object_->engine().cancelInvoke(this, op);
}
bool Component::IsInvoking(std::string_view op) const { return object_ && object_->engine().isInvoking(this, op); }

}  // namespace tb
