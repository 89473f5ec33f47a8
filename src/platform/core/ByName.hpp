#pragma once
// Operations and types by name belong to the type registry (scene/), which builds on core. The
// registry installs these when it is first used; the engine's delayed calls and
// SceneObject::getComponentByTypeName reach it through them.
#include <string>
#include <string_view>

namespace tb {

class Component;

struct ByName {
    // Calls the named operation on `c`; returns an error text, or empty.
    static inline std::string (*invoke)(Component& c, std::string_view operation) = nullptr;
    // Is `c` of the named type or of a type derived from it?
    static inline bool (*isInstanceOf)(const Component& c, std::string_view typeName) = nullptr;
};

}  // namespace tb
