#pragma once
// The engine's records of its timed sequences and delayed calls (for the engine's own files).
#include "platform/core/Engine.hpp"

#include <coroutine>
#include <functional>
#include <string>

namespace tb {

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

}  // namespace tb
