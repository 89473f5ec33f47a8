/*
 * Reads a configured list of calls from JSON and later carries them out through the type registry.
 * Loading fills names and plain arguments at once, but targets and object arguments are deferred
 * until the objects exist, and are then written straight into the stored calls. When the list
 * runs, each call finds its component by type name, or takes the first one offering the operation,
 * and a failure is logged without stopping the rest.
 */
#include "platform/scene/ListenerList.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/ListenerCodec.hpp"
#include "platform/scene/TypeRegistry.hpp"

namespace tb {

void ListenerList::invoke() const {
    // Copy: a call may change the list's owner.
    const std::vector<ListenerCall> snapshot = calls;
    auto& reg = TypeRegistry::get();
    for (const auto& call : snapshot) {
        // Entries whose target was not resolved keep a null pointer and are passed over without a
        // log line.
        if (!call.target) continue;
        // Only an untyped SetActive means the object; with a type given, the name is looked up
        // among that component's operations.
        if (call.type.empty() && call.op == "SetActive") {
            auto b = call.arg.toBool();
            if (b) call.target->SetActive(*b);
            else logf("Listener SetActive on {} needs true or false", call.target->path());
            continue;
        }
        Component* c = nullptr;
        if (!call.type.empty()) {
            c = call.target->getComponentByTypeName(call.type);
        } else {
            for (auto& comp : call.target->components()) {
                const TypeInfo* t = reg.typeOf(*comp);
                if (t && reg.findOperation(*t, call.op)) {
                    c = comp.get();
                    break;
                }
            }
        }
        if (!c) {
            logf("Listener: {} has no component for {}", call.target->path(), call.type.empty() ? call.op : call.type + "." + call.op);
            continue;
        }
        const std::string err = reg.invoke(*c, call.op, call.arg);
        if (!err.empty()) logf("Listener {}.{}: {}", c->typeName(), call.op, err);
    }
}

std::string loadListenerList(ListenerList& out, const nlohmann::json& j, LoadContext& ctx) {
    out.calls.clear();
    if (j.is_null()) return {};
    if (!j.is_array()) return "expected an array of calls, got " + jsonTypeName(j);
    // Sized once before any reference is deferred: the callbacks below keep pointers to these
    // elements, so the storage must stay in place until they have run.
    out.calls.resize(j.size());
    const std::string base = ctx.pointer;
    auto& reg = TypeRegistry::get();
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        // Problems inside one call are recorded under their own pointer, ending in "/1/op" for the
        // second call's operation, and reading goes on with the next call. The returned text is
        // left for a fault of the whole field.
        const std::string at = base + "/" + std::to_string(i);
        ListenerCall& call = out.calls[i];
        if (!e.is_object()) {
            ctx.errorAt(at, "expected a call {\"target\", \"op\"}, got " + jsonTypeName(e));
            continue;
        }
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "type" && it.key() != "op" && it.key() != "arg")
                ctx.errorAt(at + "/" + it.key(), "unknown call field \"" + it.key() + "\"");
        auto op = e.find("op");
        if (op == e.end() || !op->is_string()) {
            ctx.errorAt(at + "/op", "a call needs an \"op\" string");
            continue;
        }
        call.op = op->get<std::string>();
        if (auto t = e.find("type"); t != e.end()) {
            if (!t->is_string()) {
                ctx.errorAt(at + "/type", "expected a type name");
                continue;
            }
            call.type = t->get<std::string>();
            // The type and operation are checked against the registry now, so a misspelling is
            // reported at load and not first when the list runs.
            const TypeInfo* ti = reg.find(call.type);
            if (!ti) ctx.errorAt(at + "/type", "unknown component type \"" + call.type + "\"");
            else if (!reg.findOperation(*ti, call.op)) ctx.errorAt(at + "/op", call.type + " has no operation \"" + call.op + "\"");
        }
        if (auto a = e.find("arg"); a != e.end()) {
            if (a->is_boolean()) call.arg = Value(a->get<bool>());
            else if (a->is_number_integer()) call.arg = Value(a->get<int>());
            else if (a->is_number()) call.arg = Value(a->get<float>());
            else if (a->is_string() && !a->get<std::string>().starts_with("@")) call.arg = Value(a->get<std::string>());
            else if (a->is_string()) {
                // deferReference stores the current ctx.pointer with the request, so it is moved
                // to the argument for that call and then put back.
                const std::string saved = ctx.pointer;
                ctx.pointer = at + "/arg";
                ListenerCall* slot = &call;
                ctx.deferReference(a->get<std::string>(), [slot](SceneObject* o) {
                    slot->arg = Value(o);
                    return std::string();
                });
                ctx.pointer = saved;
            } else {
                ctx.errorAt(at + "/arg", "an argument is a boolean, number, string or reference");
            }
        }
        auto target = e.find("target");
        if (target == e.end() || !target->is_string()) {
            ctx.errorAt(at + "/target", "a call needs a \"target\" reference");
            continue;
        }
        std::string path, type;
        // The split parts are not used further; this only turns away malformed text before it is
        // deferred.
        if (!parseReference(target->get<std::string>(), path, type)) {
            ctx.errorAt(at + "/target", "expected a reference \"@Path/To/Object\"");
            continue;
        }
        const std::string saved = ctx.pointer;
        ctx.pointer = at + "/target";
        ListenerCall* slot = &call;
        ctx.deferReference(target->get<std::string>(), [slot](SceneObject* o) {
            slot->target = o;
            return std::string();
        });
        ctx.pointer = saved;
    }
    return {};
}

void remapListenerList(ListenerList& l, const ObjectRemap& m) {
    for (auto& c : l.calls) {
        // Objects outside the copied subtree are not in the map, so a call to them keeps its
        // target.
        if (auto it = m.find(c.target); it != m.end()) c.target = it->second;
        if (SceneObject* o = c.arg.toObject())
            if (auto it = m.find(o); it != m.end()) c.arg = Value(it->second);
    }
}

}  // namespace tb
