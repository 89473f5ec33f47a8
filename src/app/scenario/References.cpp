// References of the scenario language: the objects, components and members a script names, read
// once when the script loads, and finding them in the live engine while it runs.
#include "app/scenario/Script.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Math.hpp"
#include "platform/scene/TypeRegistry.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>

#include <cctype>

namespace tb::scenario {

namespace {

// The process-wide values a script reads by name.
const std::map<std::string, GameValue, std::less<>>& gameValues() {
    // The table holds functions, not values, so each read gets the current state. It is built on
    // the first call and its entries are copied into the MemberRef that names them.
    static const std::map<std::string, GameValue, std::less<>> values = {
        {"Playerprefz.RandomMode", [](const Engine&) { return Value(Playerprefz::RandomMode); }},
        {"Playerprefz.NextLevel", [](const Engine&) { return Value(Playerprefz::NextLevel); }},
        {"Playerprefz.GameCompleted", [](const Engine&) { return Value(Playerprefz::GameCompleted); }},
        {"Playerprefz.PassengerPicked", [](const Engine&) { return Value(Playerprefz::PassengerPicked); }},
        {"Playerprefz.No_passengers", [](const Engine&) { return Value(Playerprefz::No_passengers); }},
        {"Playerprefz.CurrentTimeScale", [](const Engine&) { return Value(Playerprefz::CurrentTimeScale); }},
        {"AudioListener.volume", [](const Engine&) { return Value(AudioListener::volume()); }},
        {"AudioListener.pause", [](const Engine&) { return Value(AudioListener::pause()); }},
        {"VehicleManager.mobileController",
         [](const Engine&) {
             return Value(VehicleManager::mobileController() == MobileController::SteeringWheel ? "SteeringWheel"
                                                                                                : "TouchButtons");
         }},
        {"Time.timeScale", [](const Engine& e) { return Value(e.time().timeScale); }},
    };
    return values;
}

// parseObjectRef() compares the whole text with this before it tries a type name, so it is not
// taken for a field of a VehicleManager component.
const char* const kActiveVehicle = "VehicleManager.activeVehicle";

// name or name[index], with a whole index from 0.
bool parseMember(const std::string& text, const std::string& whole, std::string& name, int& index, std::string& err) {
    // -1 means the text had no index.
    index = -1;
    const size_t lb = text.find('[');
    if (lb == std::string::npos) {
        name = text;
    } else {
        long long i = 0;
        // For `slots[3]` the "[" is at 5 and the length is 8, so 8 - 5 - 2 = 1 character is taken
        // from 6. The test for the closing "]" must come first: a text ending in "[" would make
        // that length wrap below zero. An empty index and `slots[1][2]` fail in wholeArg().
        if (text.back() != ']' ||
            !wholeArg(Token{text.substr(lb + 1, text.size() - lb - 2), false}, 0, kMaxIndex, i, err)) {
            err = fmt::format("bad index in {}: expected [N], a whole number from 0 to {}", whole, kMaxIndex);
            return false;
        }
        name = text.substr(0, lb);
        index = int(i);
    }
    // Catches what the index test does not see, such as `[3]` without a name or a stray "]" with
    // no "[" before it.
    if (name.empty() || name.find_first_of("[]#") != std::string::npos) {
        err = "expected a field name in " + whole;
        return false;
    }
    return true;
}

}  // namespace

const TypeInfo* typeNamed(std::string_view s) { return TypeRegistry::get().find(s); }

// Reads an object as the active vehicle, as TYPE.field whose value is the object, or else as a
// path. Only the form is checked here; whether the object exists is found out by resolve() when
// the line runs. Assigning a fresh ObjectRef also drops an old cache.
bool parseObjectRef(const std::string& s, ObjectRef& out, std::string& err) {
    out = ObjectRef{};
    out.text = s;
    if (s.empty()) {
        err = "an object is missing";
        return false;
    }
    if (s == kActiveVehicle) {
        out.kind = ObjectRef::Kind::ActiveVehicle;
        return true;
    }
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        // Only a known type before the first "." makes this a field. Otherwise the text falls
        // through to a path, so object names may contain dots.
        if (const TypeInfo* t = typeNamed(std::string_view(s).substr(0, dot))) {
            out.kind = ObjectRef::Kind::Held;
            out.type = t;
            return parseMember(s.substr(dot + 1), s, out.field, out.index, err);
        }
    }
    out.kind = ObjectRef::Kind::Path;
    return true;
}

// Accepts Type, Type#N, OBJECT#Transform and OBJECT#Type. The last "#" splits the text, and a
// digit right after it chooses Type#N, where the left side must be a type and cannot be an object.
bool parseTargetRef(const std::string& s, TargetRef& out, std::string& err) {
    out = TargetRef{};
    out.text = s;
    const size_t hash = s.rfind('#');
    if (hash == std::string::npos) {
        out.type = typeNamed(s);
        if (!out.type) {
            err = "unknown component type \"" + s + "\"";
            return false;
        }
        return true;
    }
    const std::string left = s.substr(0, hash), right = s.substr(hash + 1);
    if (!right.empty() && std::isdigit((unsigned char)right[0])) {
        out.kind = TargetRef::Kind::Nth;
        out.type = typeNamed(left);
        if (!out.type) {
            err = "unknown component type \"" + left + "\"";
            return false;
        }
        long long n = 0;
        // The branch was chosen by the first digit alone, so `AudioSource#2x` ends here as a bad
        // index.
        if (!wholeArg(Token{right, false}, 0, kMaxIndex, n, err)) {
            err = fmt::format("bad index in {}: expected Type#N, N a whole number from 0 to {}", s, kMaxIndex);
            return false;
        }
        out.n = int(n);
        return true;
    }
    // Held by a shared pointer, so copies of this TargetRef use one ObjectRef and with it one
    // cache.
    out.object = std::make_shared<ObjectRef>();
    if (!parseObjectRef(left, *out.object, err)) return false;
    // Tested before the type lookup because a transform is reached through its object and has no
    // component type in a TargetRef; resolve() for components refuses this kind.
    if (right == "Transform") {
        out.kind = TargetRef::Kind::TransformOf;
        return true;
    }
    out.kind = TargetRef::Kind::OnObject;
    out.type = typeNamed(right);
    if (!out.type) {
        err = "unknown component type \"" + right + "\"";
        return false;
    }
    return true;
}

namespace {

// Must list the same names as transformReading(): read() takes that function's result without
// testing it, relying on this check at load.
bool isTransformReading(const std::string& name) {
    return name == "position" || name == "rotation" || name == "localPosition" || name == "localRotation";
}

// Readings of a transform: world or local, position or rotation (Euler degrees in [0, 360)).
std::optional<Vec3> transformReading(const Transform& t, const std::string& name) {
    if (name == "position") return t.position();
    if (name == "rotation") return t.eulerAngles();
    if (name == "localPosition") return t.localPosition();
    if (name == "localRotation") return t.localEulerAngles();
    return std::nullopt;
}

}  // namespace

// Splits TARGET.member, with an optional [index], or a transform reading with an axis. `reading`
// is false for a member to be written; the named game values are then not considered and
// transforms are refused.
bool parseMemberRef(const std::string& s, MemberRef& out, bool reading, std::string& err) {
    out = MemberRef{};
    out.text = s;
    if (reading) {
        if (auto it = gameValues().find(s); it != gameValues().end()) {
            out.game = it->second;
            return true;
        }
    }
    // The member follows the last '.' after the last '#', or the type's '.' without a '#'.
    const size_t hash = s.rfind('#');
    // With a "#" the search starts there, so dots in the object's path are passed over; without
    // one, the first dot ends the type name.
    size_t dot = s.find('.', hash == std::string::npos ? 0 : hash);
    if (dot == std::string::npos) {
        err = "expected TARGET.member, got \"" + s + "\"";
        return false;
    }
    std::string rest = s.substr(dot + 1);
    // "Transform" has 9 letters, so the dot must be exactly 10 past the "#"; a longer name
    // beginning with it is not mistaken for it. In `Bus#Transform.position.x` the "#" is at 3 and
    // the dot at 13, which leaves `position.x`: member position, axis 0.
    if (hash != std::string::npos && s.compare(hash + 1, 9, "Transform") == 0 && dot == hash + 10) {
        if (!parseTargetRef(s.substr(0, dot), out.target, err)) return false;
        const size_t axisDot = rest.rfind('.');
        const std::string axis = axisDot == std::string::npos ? "" : rest.substr(axisDot + 1);
        out.member = axisDot == std::string::npos ? rest : rest.substr(0, axisDot);
        out.axis = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
        if (!reading) {
            err = "a transform is moved with place, not set";
            return false;
        }
        if (out.axis < 0 || !isTransformReading(out.member)) {
            err = "expected position, rotation, localPosition or localRotation and an axis .x, .y or .z, got \"" +
                rest + "\"";
            return false;
        }
        return true;
    }
    if (!parseTargetRef(s.substr(0, dot), out.target, err)) return false;
    return parseMember(rest, s, out.member, out.index, err);
}

// ---- finding them live

namespace {

// The order matters. The cached pointer may belong to an object that is gone, so the scene count
// and alive() are asked before anything is read through it. The id then tells the object from a
// newer one at the same address.
bool cacheHolds(Engine& e, const RefCache& c) {
    return c.object && c.scenes == e.scenesBuilt() && e.alive(c.object) && c.object->id() == c.id &&
        !c.object->destroyPending();
}

// Compares addresses only until a match is found, since the cached component may already be
// destroyed while its object lives on. It is read through only once the object is seen to own it.
bool componentOn(const SceneObject& o, const Component* c) {
    for (auto& own : o.components())
        if (own.get() == c) return !c->destroyPending();
    return false;
}

// A null object is allowed: it leaves an entry that cacheHolds() refuses, so the next call
// searches again.
void remember(Engine& e, RefCache& cache, SceneObject* o, Component* c) {
    cache.object = o;
    cache.id = o ? o->id() : 0;
    cache.component = c;
    cache.scenes = e.scenesBuilt();
}

// Without an isInstance function only the exact type name matches.
bool instanceOf(const TypeInfo& t, const Component* c) {
    return t.isInstance ? t.isInstance(c) : c->typeName() == t.name;
}

// The live component of a type, one on an active object first.
Component* firstOfType(Engine& e, const TypeInfo& type, RefCache& cache) {
    // The cached component is used only while its object is active; once that is switched off, the
    // search starts over. As long as it stays active it is kept, even if one earlier in the list
    // wakes.
    if (cacheHolds(e, cache) && cache.object->activeInHierarchy() && componentOn(*cache.object, cache.component))
        return cache.component;
    Component* inactive = nullptr;
    for (Component* c : e.allComponents()) {
        SceneObject* o = c->object();
        if (c->destroyPending() || !o || o->destroyPending() || !instanceOf(type, c)) continue;
        if (o->activeInHierarchy()) {
            remember(e, cache, o, c);
            return c;
        }
        if (!inactive) inactive = c;
    }
    cache = RefCache{};  // an inactive one is looked for again next time, in case one wakes
    return inactive;
}

}  // namespace

// Returns null with the reason in `why` when the object cannot be found at this moment. The
// reference itself is not changed, apart from its cache.
SceneObject* resolve(Engine& engine, const ObjectRef& ref, std::string& why) {
    switch (ref.kind) {
        case ObjectRef::Kind::ActiveVehicle: {
            CarController* v = VehicleManager::activePlayerVehicle();
            if (!v) why = "there is no active player vehicle";
            return v ? v->object() : nullptr;
        }
        case ObjectRef::Kind::Held: {
            // The cache covers only the component that has the field. The field is read on every
            // call, so the result follows when the game assigns another object to it.
            Component* holder = firstOfType(engine, *ref.type, ref.cache);
            if (!holder) {
                why = "no live " + ref.type->name;
                return nullptr;
            }
            auto v = TypeRegistry::get().getField(*holder, ref.field, ref.index, &why);
            if (!v) return nullptr;
            if (!v->toObject()) why = ref.text + " holds no object";
            return v->toObject();
        }
        case ObjectRef::Kind::Path: {
            // While the cached object lives it is returned without a look at its path, so the
            // search by name runs only the first time and after a loss.
            if (cacheHolds(engine, ref.cache)) return ref.cache.object;
            SceneObject* o = engine.findAny(ref.text);
            if (!o) {
                why = "no object " + ref.text;
                ref.cache = RefCache{};
                return nullptr;
            }
            remember(engine, ref.cache, o, nullptr);
            return o;
        }
    }
    return nullptr;
}

Component* resolve(Engine& engine, const TargetRef& ref, std::string& why) {
    switch (ref.kind) {
        case TargetRef::Kind::First: {
            Component* c = firstOfType(engine, *ref.type, ref.cache);
            if (!c) why = "no live " + ref.type->name;
            return c;
        }
        case TargetRef::Kind::Nth: {
            // A cached component stays the answer even when earlier ones of its type have gone and
            // its place in the count has moved. Only when it is lost are they counted again.
            if (cacheHolds(engine, ref.cache) && componentOn(*ref.cache.object, ref.cache.component))
                return ref.cache.component;
            // Counts from 0 over the live components of the type, those on inactive objects
            // included. If the loop runs out, `seen` is their total: #3 with two present gives
            // "there are 2 live ...".
            int seen = 0;
            for (Component* c : engine.allComponents()) {
                if (c->destroyPending() || !instanceOf(*ref.type, c)) continue;
                if (seen++ == ref.n) {
                    remember(engine, ref.cache, c->object(), c);
                    return c;
                }
            }
            ref.cache = RefCache{};
            why = fmt::format("there are {} live {}", seen, ref.type->name);
            return nullptr;
        }
        case TargetRef::Kind::OnObject: {
            // The object may come from its own cache, but its components are searched each time,
            // and the first live match wins.
            SceneObject* o = resolve(engine, *ref.object, why);
            if (!o) return nullptr;
            for (auto& c : o->components())
                if (!c->destroyPending() && instanceOf(*ref.type, c.get())) return c.get();
            why = o->path() + " has no " + ref.type->name;
            return nullptr;
        }
        case TargetRef::Kind::TransformOf: break;
    }
    why = "a transform is not a component";
    return nullptr;
}

// Gives no value, with the reason in `why`, when the target or the member cannot be read. Game
// values and transforms are dealt with first because neither has a component to resolve.
std::optional<Value> read(Engine& engine, const MemberRef& m, std::string& why) {
    if (m.game) return m.game(engine);
    if (m.target.kind == TargetRef::Kind::TransformOf) {
        SceneObject* o = resolve(engine, *m.target.object, why);
        if (!o) return std::nullopt;
        // The optional holds a value and the axis is 0, 1 or 2 because parseMemberRef() lets no
        // other transform reading through.
        const Vec3 v = *transformReading(o->transform(), m.member);
        return Value(v[m.axis]);
    }
    Component* target = resolve(engine, m.target, why);
    if (!target) return std::nullopt;
    // These two are states of the running source and are answered before the registry is asked, so
    // a registered field of the same name would not be reached. Other members of an AudioSource go
    // on to the registry.
    if (auto* source = dynamic_cast<AudioSource*>(target)) {
        if (m.member == "playing") return Value(source->isPlaying());
        if (m.member == "starts") return Value(source->starts());
    }
    return TypeRegistry::get().getField(*target, m.member, m.index, &why);
}

}  // namespace tb::scenario
