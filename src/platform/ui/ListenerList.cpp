/*
 * Loads lists of calls from JSON and runs them through the type registry. Loading checks each
 * entry and leaves object references to deferred callbacks, which later write into the list's own
 * elements. Running a call looks up its component at that moment, so components may come and go
 * between runs, and a call that fails is logged without stopping the next. Remapping swaps the
 * object pointers a list holds for their counterparts in a map.
 */
#include "platform/ui/ListenerList.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/ListenerListCodec.hpp"

namespace tb {
namespace {

std::string describe(const ListenerCall& call) { return call.type.empty() ? call.op : call.type + "." + call.op; }

void run(const ListenerCall& call, const Value* dynamic) {
    SceneObject* target = call.target;
    Engine* engine = Engine::current();
    // The engine is asked whether the target is alive before the pointer is followed, since the
    // object may already be gone. Without a current engine that cannot be checked, so the call is
    // dropped.
    if (!target || !engine || !engine->alive(target) || target->destroyPending()) {
        logf("Listener {}: its target object is gone", describe(call));
        return;
    }
    const TypeRegistry& reg = TypeRegistry::get();
    // Only an untyped SetActive switches the object itself; with a type it is looked up like any
    // other operation of that component.
    if (call.type.empty() && call.op == "SetActive") {
        // An authored argument wins over the event's value.
        const Value& v = call.hasArg ? call.arg : (dynamic ? *dynamic : call.arg);
        if (auto b = v.toBool()) target->SetActive(*b);
        else logf("Listener SetActive on {} needs true or false", target->path());
        return;
    }
    Component* c = nullptr;
    const OperationInfo* op = nullptr;
    if (!call.type.empty()) {
        // If the type lacks the operation, op stays null but c is set, so the call still reaches
        // reg.invoke and any error text it returns is logged.
        c = target->getComponentByTypeName(call.type);
        if (c)
            if (const TypeInfo* t = reg.typeOf(*c)) op = reg.findOperation(*t, call.op);
    } else {
        // Components are tried in order, passing over those about to be destroyed. c is set only
        // on a match, so here a non-null c means op was found on it.
        for (const auto& comp : target->components()) {
            if (comp->destroyPending()) continue;
            const TypeInfo* t = reg.typeOf(*comp);
            if (t && (op = reg.findOperation(*t, call.op))) {
                c = comp.get();
                break;
            }
        }
    }
    if (!c) {
        logf("Listener: {} has no component for {}", target->path(), describe(call));
        return;
    }
    Value arg = call.arg;
    // Only operations that take an argument receive the event's value.
    if (!call.hasArg && dynamic && op && op->arg != ArgKind::None) arg = *dynamic;
    const std::string err = reg.invoke(*c, call.op, arg);
    if (!err.empty()) logf("Listener {}.{} on {}: {}", c->typeName(), call.op, target->path(), err);
}

}  // namespace

void ListenerList::invoke() const {
    // A call may change this very list (a panel rewiring its own button): run a snapshot.
    const std::vector<ListenerCall> snapshot = calls;
    for (const ListenerCall& call : snapshot) run(call, nullptr);
}

void ListenerList::invoke(const Value& value) const {
    const std::vector<ListenerCall> snapshot = calls;
    for (const ListenerCall& call : snapshot) run(call, &value);
}

void ListenerList::add(SceneObject* target, std::string type, std::string op) {
    calls.push_back({target, std::move(type), std::move(op), false, {}});
}

void ListenerList::add(SceneObject* target, std::string type, std::string op, Value arg) {
    calls.push_back({target, std::move(type), std::move(op), true, std::move(arg)});
}

// The returned text reports only a value that is not a list at all. Faults inside an entry go to
// ctx.errorAt and loading carries on, so one load can report several. Null gives an empty list.
std::string loadListenerList(ListenerList& out, const json& j, LoadContext& ctx) {
    out.calls.clear();
    if (j.is_null()) return {};
    if (!j.is_array()) return "expected an array of calls, got " + jsonTypeName(j);
    out.calls.resize(j.size());  // sized first: deferred references point into it
    const std::string base = ctx.pointer;
    const TypeRegistry& reg = TypeRegistry::get();
    // deferReference takes no location argument, so ctx.pointer is moved to the entry's field
    // while the reference is registered and then put back.
    auto defer = [&ctx](const std::string& at, const std::string& ref, std::function<std::string(SceneObject*)> f) {
        const std::string saved = ctx.pointer;
        ctx.pointer = at;
        ctx.deferReference(ref, std::move(f));
        ctx.pointer = saved;
    };
    for (size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        const std::string at = base + "/" + std::to_string(i);
        // An entry abandoned by one of the continues below keeps its slot with a null target, so
        // indexes still match the JSON and run() logs and skips it.
        ListenerCall& call = out.calls[i];
        if (!e.is_object()) {
            ctx.errorAt(at, "expected a call {\"target\", \"op\"}, got " + jsonTypeName(e));
            continue;
        }
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "type" && it.key() != "op" && it.key() != "arg")
                ctx.errorAt(at + "/" + it.key(), "unknown call field \"" + it.key() + "\"");
        auto op = e.find("op");
        if (op == e.end() || !op->is_string() || op->get<std::string>().empty()) {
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
            const TypeInfo* ti = reg.find(call.type);
            if (!ti) ctx.errorAt(at + "/type", "unknown component type \"" + call.type + "\"");
            else if (!reg.findOperation(*ti, call.op))
                ctx.errorAt(at + "/op", call.type + " has no operation \"" + call.op + "\"");
        }
        if (auto a = e.find("arg"); a != e.end()) {
            call.hasArg = true;
            std::string path, type;
            if (a->is_boolean()) call.arg = Value(a->get<bool>());
            else if (a->is_number()) {
                // Whole numbers stay ints; either kind is range-checked before it is converted.
                int i = 0;
                float f = 0;
                // A whole number too big for an int, such as 3000000000, falls through to
                // jsonFloat and is kept as a float.
                if (a->is_number_integer() && jsonInt32(*a, i).empty()) call.arg = Value(i);
                else if (auto err = jsonFloat(*a, f); err.empty()) call.arg = Value(f);
                else ctx.errorAt(at + "/arg", err);
            } else if (a->is_string() && parseReference(a->get<std::string>(), path, type)) {
                // The callback keeps this element's address, so out.calls must not be resized
                // until the references have been resolved.
                ListenerCall* slot = &call;
                defer(at + "/arg", a->get<std::string>(), [slot](SceneObject* o) {
                    slot->arg = Value(o);
                    return std::string();
                });
            } else if (a->is_string()) call.arg = Value(a->get<std::string>());
            else ctx.errorAt(at + "/arg", "an argument is a boolean, number, string or reference");
        }
        // path and type only serve to test that the text parses; the full text is what gets
        // deferred.
        auto target = e.find("target");
        std::string path, type;
        if (target == e.end() || !target->is_string() || !parseReference(target->get<std::string>(), path, type)) {
            ctx.errorAt(at + "/target", "a call needs a \"target\" reference \"@Path/To/Object\"");
            continue;
        }
        ListenerCall* slot = &call;
        defer(at + "/target", target->get<std::string>(), [slot](SceneObject* o) {
            slot->target = o;
            return std::string();
        });
    }
    return {};
}

void remapListenerList(ListenerList& list, const ObjectRemap& m) {
    for (ListenerCall& call : list.calls) {
        // An object that is not in the map keeps its pointer, so calls to objects outside the
        // mapped set still reach them.
        if (auto it = m.find(call.target); it != m.end()) call.target = it->second;
        if (SceneObject* o = call.arg.toObject())
            if (auto it = m.find(o); it != m.end()) call.arg = Value(it->second);
    }
}

}  // namespace tb
