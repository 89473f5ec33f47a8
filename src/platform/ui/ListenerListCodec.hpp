#pragma once
// Lets any component have a ListenerList field: include after platform/scene/Register.hpp in the
// component's .cpp file.
#include "platform/scene/Register.hpp"
#include "platform/ui/ListenerList.hpp"

namespace tb {

std::string loadListenerList(ListenerList& out, const json& j, LoadContext& ctx);
void remapListenerList(ListenerList& list, const ObjectRemap& m);

template <>
struct FieldCodec<ListenerList> {
    static std::string load(ListenerList& out, const json& j, LoadContext& ctx) {
        return loadListenerList(out, j, ctx);
    }
    static Value get(const ListenerList& v) { return Value(int(v.size())); }
    static std::string set(ListenerList&, const Value& v) {
        return "a listener list cannot be set from " + v.describe();
    }
    static void remap(ListenerList& v, const ObjectRemap& m) { remapListenerList(v, m); }
};

}  // namespace tb
