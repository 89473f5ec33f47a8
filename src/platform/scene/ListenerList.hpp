#pragma once
// An ordered list of calls configured in content and invoked as a whole:
//   [{"target": "@Canvas/Pause", "type": "ParkingUI", "op": "PauseGame"},
//    {"target": "@Canvas/Panel", "op": "SetActive", "arg": false}]
// "type" may be left out: the first component of the target with that operation is used. The
// operation "SetActive" with no type means the object's own active flag.
#include "platform/core/Value.hpp"

#include <string>
#include <vector>

namespace tb {

class SceneObject;

struct ListenerCall {
    SceneObject* target = nullptr;
    std::string type;
    std::string op;
    Value arg;
};

struct ListenerList {
    std::vector<ListenerCall> calls;
    // Runs every call in order; a call that cannot be made is logged and skipped.
    void invoke() const;
    bool empty() const { return calls.empty(); }
};

}  // namespace tb
