#pragma once
// An authored list of calls, run in order as a whole. Each call names a target object, the
// component type on it (may be left out: the first component that has the operation), an
// operation of that type and, optionally, one argument. Calls go through the type registry.
// The operation "SetActive" without a type switches the target object itself on or off.
//
// Content: [{"target": "@Canvas/Pause", "type": "ParkingUI", "op": "PauseGame"},
//           {"target": "@Canvas/Panel", "op": "SetActive", "arg": false}]
#include "platform/core/Value.hpp"

#include <string>
#include <vector>

namespace tb {

class SceneObject;

struct ListenerCall {
    SceneObject* target = nullptr;
    std::string type;  // empty: the first component with the operation
    std::string op;
    bool hasArg = false;
    Value arg;
};

class ListenerList {
public:
    std::vector<ListenerCall> calls;

    // Runs every call in order. A call that cannot run (target destroyed, no such component or
    // operation, wrong argument) is logged and skipped; the rest still run.
    void invoke() const;
    // For value events (a slider moving): calls without an authored argument get `value` when
    // their operation takes one.
    void invoke(const Value& value) const;

    bool empty() const { return calls.empty(); }
    size_t size() const { return calls.size(); }
    void add(SceneObject* target, std::string type, std::string op);
    void add(SceneObject* target, std::string type, std::string op, Value arg);
};

}  // namespace tb
