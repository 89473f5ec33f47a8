/*
 * Forwards each call to the TimeState of the engine that Engine::get() returns, with inFixedStep
 * choosing between physics step values and frame values.
 */
#include "platform/core/Time.hpp"

#include "platform/core/Engine.hpp"

namespace tb {

float Time::timeScale() { return Engine::get().time().timeScale; }
// A negative scale is stored as 0, so game time can stop but not run backwards.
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
