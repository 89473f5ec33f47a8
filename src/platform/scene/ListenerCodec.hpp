/*
 * Plugs ListenerList into the field codecs: content is read by loadListenerList, a clone's
 * references are redirected by remapListenerList, and scripts see only the number of calls and
 * cannot assign the list.
 */
#pragma once
// Lets a ListenerList be an authored field.
#include "platform/scene/ListenerList.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

std::string loadListenerList(ListenerList& out, const nlohmann::json& j, LoadContext& ctx);
void remapListenerList(ListenerList& l, const ObjectRemap& m);

template <>
struct FieldCodec<ListenerList> {
    static std::string load(ListenerList& out, const json& j, LoadContext& ctx) { return loadListenerList(out, j, ctx); }
    static Value get(const ListenerList& l) { return Value(int(l.calls.size())); }
    static std::string set(ListenerList&, const Value& v) { return "a listener list cannot be set from " + v.describe(); }
    static void remap(ListenerList& l, const ObjectRemap& m) { remapListenerList(l, m); }
};

}  // namespace tb
