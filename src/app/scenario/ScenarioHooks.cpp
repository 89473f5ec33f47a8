/*
 * Keeps one function slot per hook, made empty on the first call of its accessor. Assigning
 * through the returned reference installs a hook, in any order at start-up. Calling an empty slot
 * throws, so callers must test it first.
 */
#include "app/scenario/ScenarioHooks.hpp"

namespace tb {

std::function<std::string(float, float, float)>& ScenarioHooks::drive() {
    static std::function<std::string(float, float, float)> f;
    return f;
}
std::function<std::string(const std::string&)>& ScenarioHooks::autopilotProfile() {
    static std::function<std::string(const std::string&)> f;
    return f;
}
std::function<std::string(bool)>& ScenarioHooks::autopilot() {
    static std::function<std::string(bool)> f;
    return f;
}
std::function<std::string(const std::string&)>& ScenarioHooks::screenshot() {
    static std::function<std::string(const std::string&)> f;
    return f;
}
std::function<void()>& ScenarioHooks::beforeFrame() {
    static std::function<void()> f;
    return f;
}

}  // namespace tb
