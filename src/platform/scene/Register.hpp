/*
 * Turns a component's C++ members and methods into type-erased registry entries, so that content,
 * scripts and cloning can reach them by name. registerType() makes a TypeBuilder, which adds the
 * type's TypeInfo to the registry, then runs the type's describeType() body to fill it in. The
 * closures made for a field hold a member pointer and hand the value to the FieldCodec of its
 * type, which converts or refuses it; an empty string means success, other text is the reason.
 * References load in two steps: the codec checks the text and queues a callback in the
 * LoadContext, and the pointer is written when that runs.
 */
#pragma once
// Registration of component types: include this in a component's .cpp file only.
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Math.hpp"
#include "platform/scene/JsonText.hpp"
#include "platform/scene/LoadContext.hpp"
#include "platform/scene/ObjectTemplate.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <nlohmann/json.hpp>

#include <type_traits>

namespace tb {

using json = nlohmann::json;

std::string jsonTypeName(const json& j);

// How one field type is read from content, read and written by scripts, and remapped on clone.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    // Strict about the JSON kind: 0, 1 and "true" are refused, and `out` keeps its old value.
    static std::string load(bool& out, const json& j, LoadContext&) {
        if (!j.is_boolean()) return "expected true or false, got " + jsonTypeName(j);
        out = j.get<bool>();
        return {};
    }
    static Value get(const bool& v) { return Value(v); }
    static std::string set(bool& out, const Value& v) {
        auto b = v.toBool();
        if (!b) return "expected true or false, got " + v.describe();
        out = *b;
        return {};
    }
};

template <>
struct FieldCodec<int> {
    // A float without a fraction passes, so 3.0 loads as 3, while 3.5 and 2147483648 are refused
    // and leave `out` as it was.
    static std::string load(int& out, const json& j, LoadContext&) { return jsonInt32(j, out); }
    static Value get(const int& v) { return Value(v); }
    // Scripts go through Value's own conversion, not the JSON rules of load(), so what counts as a
    // whole number here is decided by toInt().
    static std::string set(int& out, const Value& v) {
        auto i = v.toInt();
        if (!i) return "expected a whole number, got " + v.describe();
        out = *i;
        return {};
    }
};

template <>
struct FieldCodec<float> {
    // Whole JSON numbers are accepted too. A value such as 1e39 fits a double but not a float, and
    // is refused instead of becoming infinity.
    static std::string load(float& out, const json& j, LoadContext&) { return jsonFloat(j, out); }
    static Value get(const float& v) { return Value(v); }
    static std::string set(float& out, const Value& v) {
        auto f = v.toFloat();
        if (!f) return "expected a number, got " + v.describe();
        out = *f;
        return {};
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string load(std::string& out, const json& j, LoadContext&) {
        if (!j.is_string()) return "expected a string, got " + jsonTypeName(j);
        out = j.get<std::string>();
        return {};
    }
    static Value get(const std::string& v) { return Value(v); }
    static std::string set(std::string& out, const Value& v) {
        auto s = v.toString();
        if (!s) return "expected a string, got " + v.describe();
        out = *s;
        return {};
    }
};

// Enumerations are authored as their integer values.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Reads into a plain int first, so a refused value leaves the enumeration untouched. The
    // number is cast as it is, without a check that an enumerator has that value.
    static std::string load(E& out, const json& j, LoadContext& ctx) {
        int i = 0;
        auto err = FieldCodec<int>::load(i, j, ctx);
        if (err.empty()) out = E(i);
        return err;
    }
    static Value get(const E& v) { return Value(int(v)); }
    static std::string set(E& out, const Value& v) {
        int i = 0;
        auto err = FieldCodec<int>::set(i, v);
        if (err.empty()) out = E(i);
        return err;
    }
};

// Fills `n` floats at `out`, which must have room for them. The callers here take an empty result
// as success and use the floats only then.
std::string loadFloats(float* out, int n, const json& j);

template <int N>
struct VecCodec {
    template <class V>
    static std::string load(V& out, const json& j, LoadContext&) {
        // Four is the largest N used below. Reading into this buffer first means a bad component
        // cannot leave the vector half written.
        float f[4] = {0, 0, 0, 0};
        auto err = loadFloats(f, N, j);
        if (err.empty())
            for (int i = 0; i < N; ++i) out[i] = f[i];
        return err;
    }
    template <class V>
    static Value get(const V& v) {
        // Components are joined by single spaces with none in front: a Vec2 of 1.5 and 0.25 gives
        // "1.5 0.25".
        std::string s;
        for (int i = 0; i < N; ++i) s += (i ? " " : "") + fmt::format("{}", v[i]);
        return Value(s);
    }
    template <class V>
    static std::string set(V&, const Value& v) {
        return "a vector field cannot be set from " + v.describe();
    }
};
template <>
struct FieldCodec<Vec2> : VecCodec<2> {};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {};

// Authored as Euler degrees [x, y, z].
template <>
struct FieldCodec<Quat> {
    static std::string load(Quat& out, const json& j, LoadContext&) {
        float f[3];
        auto err = loadFloats(f, 3, j);
        // The field holds a quaternion while content holds degrees. get() converts back, and since
        // several angle triples describe one rotation, the angles it shows may differ from the
        // authored ones.
        if (err.empty()) out = eulerToQuat({f[0], f[1], f[2]});
        return err;
    }
    static Value get(const Quat& q) { return FieldCodec<Vec3>::get(quatToEuler(q)); }
    static std::string set(Quat&, const Value& v) { return "a rotation cannot be set from " + v.describe(); }
};

// [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
std::string loadColor(Color& out, const json& j);
template <>
struct FieldCodec<Color> {
    static std::string load(Color& out, const json& j, LoadContext&) { return loadColor(out, j); }
    // Gives the four channels as text, in the order r, g, b, a, whichever form the content used.
    // set() does not take this text back.
    static Value get(const Color& c) { return Value(fmt::format("{} {} {} {}", c.r, c.g, c.b, c.a)); }
    static std::string set(Color&, const Value& v) { return "a colour cannot be set from " + v.describe(); }
};

// References to objects, transforms and components: "@Path/To/Object" or "@Path#Type"; null.
template <class P>
struct RefTarget;
template <>
struct RefTarget<SceneObject> {
    // The type and error parameters are there so that the pointer codec can call every target
    // alike. An object field given "@A/B#Type" therefore ignores the "Type" part.
    static SceneObject* from(SceneObject* o, const std::string&, std::string&) { return o; }
    static SceneObject* objectOf(SceneObject* p) { return p; }
};
template <>
struct RefTarget<Transform> {
    // `o` is dereferenced, so callers must have ruled out null before they get here.
    static Transform* from(SceneObject* o, const std::string&, std::string&) { return &o->transform(); }
    static SceneObject* objectOf(Transform* p) { return p ? p->object() : nullptr; }
};
template <class C>
struct ComponentRef {
    static C* from(SceneObject* o, const std::string& type, std::string& err) {
        C* c = nullptr;
        // The cast also checks the kind: if the named component exists but is not a C, the result
        // is null and the error is the same as for a missing one.
        if (!type.empty()) c = dynamic_cast<C*>(o->getComponentByTypeName(type));
        else c = o->GetComponent<C>();
        if (!c)
            err = "object " + o->path() + " has no " + (type.empty() ? std::string(C::kTypeName) : type) + " component";
        return c;
    }
    static SceneObject* objectOf(C* p) { return p ? p->object() : nullptr; }
};

// SceneObject and Transform have their own RefTarget; types derived from Component share
// ComponentRef.
template <class P>
using RefTargetOf = std::conditional_t<std::is_base_of_v<Component, P>, ComponentRef<P>, RefTarget<P>>;

template <class P>
struct FieldCodec<P*,
                  std::enable_if_t<std::is_same_v<P, SceneObject> || std::is_same_v<P, Transform> ||
                                   std::is_base_of_v<Component, P>>> {
    using Target = RefTargetOf<P>;
    static std::string load(P*& out, const json& j, LoadContext& ctx) {
        // Cleared before any check, so a null, a refused value or a reference that is never
        // resolved leaves a null pointer and not an old target.
        out = nullptr;
        if (j.is_null()) return {};
        if (!j.is_string()) return "expected a reference \"@Path/To/Object\", got " + jsonTypeName(j);
        const std::string ref = j.get<std::string>();
        std::string path, type;
        if (!parseReference(ref, path, type)) return "expected a reference \"@Path/To/Object\", got \"" + ref + "\"";
        P** slot = &out;
        // The target may not be built yet, so only the field's address is kept. The field must
        // stay where it is until the callback runs: moving the component or growing a vector that
        // holds the field would leave `slot` dangling.
        ctx.deferReference(ref, [slot, type](SceneObject* o) {
            std::string err;
            *slot = Target::from(o, type, err);
            return err;
        });
        return {};
    }
    // Scripts see the owning object even when the field points at a component. Writing that object
    // back through set() looks the component up by type again, which may pick another one if the
    // object has several.
    static Value get(P* const& v) { return Value(Target::objectOf(v)); }
    static std::string set(P*& out, const Value& v) {
        if (v.isNone()) {
            out = nullptr;
            return {};
        }
        SceneObject* o = v.toObject();
        if (!o) return "expected an object, got " + v.describe();
        std::string err;
        // When the object lacks the component, from() returns null, so the field is cleared as
        // well as the error returned.
        out = Target::from(o, "", err);
        return err;
    }
    static void remap(P*& v, const ObjectRemap& m) {
        SceneObject* o = Target::objectOf(v);
        // The map leads from originals to their copies. A null reference, or one to an object
        // outside the copied subtree, is not found and stays as it is.
        auto it = o ? m.find(o) : m.end();
        if (it == m.end()) return;
        std::string err;
        if constexpr (std::is_base_of_v<Component, P>) {
            // The same component position on the copy.
            const auto& src = o->components();
            // An object may hold several components of one type, so the match is by position: if
            // the field pointed at entry 2 of the original, it becomes entry 2 of the copy. The
            // copy's component list must therefore be complete and in the same order before
            // remapping starts.
            for (size_t i = 0; i < src.size(); ++i)
                if (src[i].get() == static_cast<Component*>(v)) {
                    v = dynamic_cast<P*>(it->second->components()[i].get());
                    return;
                }
        } else {
            v = Target::from(it->second, "", err);
        }
    }
};

template <>
struct FieldCodec<std::shared_ptr<const ObjectTemplate>> {
    using T = std::shared_ptr<const ObjectTemplate>;
    static std::string load(T& out, const json& j, LoadContext& ctx) {
        out.reset();
        if (j.is_null()) return {};
        if (!j.is_string()) return "expected \"template:Name\", got " + jsonTypeName(j);
        const std::string s = j.get<std::string>();
        if (s.rfind("template:", 0) != 0) return "expected \"template:Name\", got \"" + s + "\"";
        if (!ctx.findTemplate) return "templates are not available here";
        std::string err;
        // "template:" is 9 characters long, so "template:Coin" looks up "Coin". The lookup runs at
        // once, unlike object references, and its error text is passed on.
        out = ctx.findTemplate(s.substr(9), err);
        return err;
    }
    static Value get(const T& v) { return Value(v ? v->name : std::string()); }
    static std::string set(T&, const Value& v) { return "a template cannot be set from " + v.describe(); }
};

// True when the codec of T declares remap(). Only the declaration counts, so it is true for every
// vector, even of ints; the vector codec tests its element type again.
template <class T, class = void>
struct HasRemap : std::false_type {};
template <class T>
struct HasRemap<T, std::void_t<decltype(FieldCodec<T>::remap(std::declval<T&>(), std::declval<const ObjectRemap&>()))>>
    : std::true_type {};

template <class E>
struct FieldCodec<std::vector<E>> {
    static std::string load(std::vector<E>& out, const json& j, LoadContext& ctx) {
        if (!j.is_array()) return "expected an array, got " + jsonTypeName(j);
        // Emptied first so that resize() makes every element afresh and none keeps a value from
        // before the load.
        out.clear();
        out.resize(j.size());  // sized before any element registers a reference into it
        const std::string base = ctx.pointer;
        std::string first;
        for (size_t i = 0; i < j.size(); ++i) {
            // Points at the element while it is read, so errors and queued references name the
            // exact place: the third entry of ".../points" is ".../points/2".
            ctx.pointer = base + "/" + std::to_string(i);
            std::string err;
            // std::vector<bool> packs its elements and cannot hand out a bool&, so the value goes
            // through a local.
            if constexpr (std::is_same_v<E, bool>) {
                bool b = false;
                err = FieldCodec<bool>::load(b, j[i], ctx);
                out[i] = b;
            } else {
                err = FieldCodec<E>::load(out[i], j[i], ctx);
            }
            // Element errors are recorded here, each with its own pointer, and reading goes on.
            // The function then returns empty, so the caller does not report the array a second
            // time.
            if (!err.empty()) ctx.error(err);
        }
        ctx.pointer = base;
        return {};
    }
    // An array read as a whole gives its length; single elements come from element(), which does
    // not check the index itself.
    static Value get(const std::vector<E>& v) { return Value(int(v.size())); }
    static Value element(const std::vector<E>& v, int i) {
        if constexpr (std::is_same_v<E, bool>) {
            return Value(bool(v[size_t(i)]));
        } else {
            return FieldCodec<E>::get(v[size_t(i)]);
        }
    }
    static std::string set(std::vector<E>&, const Value& v) { return "an array cannot be set from " + v.describe(); }
    static void remap(std::vector<E>& v, const ObjectRemap& m) {
        if constexpr (HasRemap<E>::value)
            for (auto& e : v) FieldCodec<E>::remap(e, m);
    }
};

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};

template <class T>
class TypeBuilder {
public:
    using Type = T;

    TypeBuilder(TypeRegistry& registry, std::string_view name) : info_(registry.add(std::string(name), typeid(T))) {
        // Abstract types, and those without a default constructor, get no `create`. They can still
        // be registered, for instance as a base for others.
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info_.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info_.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
            info_.clone = [](const Component& c) {
                // The cast is unchecked, so `c` must be a T; an object of a type derived from T
                // would lose its derived part.
                return std::unique_ptr<Component>(std::make_unique<T>(static_cast<const T&>(c)));
            };
    }

    // Inherits the fields and operations of a registered base type.
    TypeBuilder& base(std::string_view baseName) {
        // Only the name is stored; nothing is looked up here.
        info_.bases.emplace_back(baseName);
        return *this;
    }

    // Content may give the number field `name` (registered just before) only values from `lo` to
    // `hi`; the loader refuses the others with the range in its message.
    TypeBuilder& range(std::string_view name, double lo, double hi) {
        // Searches the fields added so far, so a call placed before its field() finds nothing and
        // has no effect.
        for (FieldInfo& f : info_.fields)
            if (f.name == name) f.range = std::make_pair(lo, hi);
        return *this;
    }

    // At most one component of this type on an object.
    TypeBuilder& onePerObject() {
        info_.onePerObject = true;
        return *this;
    }

    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        // The member may belong to a base class of T, so a type can register inherited members as
        // its own.
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.load = [member](Component& c, const json& j, LoadContext& ctx) {
            std::string err = FieldCodec<M>::load(static_cast<T&>(c).*member, j, ctx);
            // Called after a refusal too, because some codecs change the field before they fail: a
            // bad reference, for one, has already cleared it.
            written(c);
            return err;
        };
        f.get = [member](const Component& c, int index) -> Value {
            const M& v = static_cast<const T&>(c).*member;
            if constexpr (IsVector<M>::value) {
                // A negative index asks for the whole field. For an array of 3, index -1 gives 3,
                // index 2 the last element and index 3 an empty Value. Fields that are not arrays
                // ignore the index.
                if (index >= 0) return index < int(v.size()) ? FieldCodec<M>::element(v, index) : Value();
            }
            return FieldCodec<M>::get(v);
        };
        f.set = [member](Component& c, const Value& v) {
            std::string err = FieldCodec<M>::set(static_cast<T&>(c).*member, v);
            written(c);
            return err;
        };
        if constexpr (IsVector<M>::value)
            f.size = [member](const Component& c) { return int((static_cast<const T&>(c).*member).size()); };
        else f.size = [](const Component&) { return -1; };
        // Fields without references, such as numbers and strings, leave `remap` unset.
        if constexpr (HasRemap<M>::value)
            f.remap = [member](Component& c, const ObjectRemap& m) {
                FieldCodec<M>::remap(static_cast<T&>(c).*member, m);
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        // The passed Value is ignored, and the call reports success whatever the method did.
        info_.operations.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Value&) {
                                        (static_cast<T&>(c).*fn)();
                                        return std::string();
                                    }});
        return *this;
    }

    // The argument is converted by the same codec that writes a field of its type, so an
    // operation accepts exactly what `set` would accept for such a field.
    template <class C, class A>
    TypeBuilder& op(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        static_assert(std::is_default_constructible_v<Arg>, "an operation argument needs a field codec");
        OperationInfo o;
        o.name = std::move(name);
        o.arg = argKindOf<Arg>();
        o.call = [fn](Component& c, const Value& v) -> std::string {
            // The method runs only if the conversion succeeds. Arg has no const or reference, so a
            // method taking `const std::string&` gets a string that lives until the call returns.
            Arg arg{};
            std::string err = FieldCodec<Arg>::set(arg, v);
            if (!err.empty()) return err;
            (static_cast<T&>(c).*fn)(std::move(arg));
            return {};
        };
        info_.operations.push_back(std::move(o));
        return *this;
    }

private:
    // A type whose fields others follow (colliders, bodies) hears of every write by name, as it
    // does of its setters.
    static void written(Component& c) {
        // The call is dropped at compile time for types without fieldsWritten(). The method must
        // be accessible from here, since a private one makes the test false without any message.
        if constexpr (requires(T & x) { x.fieldsWritten(); }) static_cast<T&>(c).fieldsWritten();
    }

    template <class Arg>
    static constexpr ArgKind argKindOf() {
        // Follows what the codecs accept: enumerations count as Int because they are set through
        // the int codec, and pointers as Object because they are set from an object.
        if constexpr (std::is_same_v<Arg, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<Arg, int> || std::is_enum_v<Arg>) return ArgKind::Int;
        else if constexpr (std::is_same_v<Arg, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>) return ArgKind::String;
        else if constexpr (std::is_pointer_v<Arg>) return ArgKind::Object;
        else return ArgKind::String;
    }

    // Refers to the entry inside the registry, so what the builder declares takes effect there
    // directly.
    TypeInfo& info_;
};

// Adds a component type to the registry: its name, how to make and copy one, and what its
// registration body (TB_REGISTER_TYPE) declares. Registering the same type again changes
// nothing; another type under a name already taken throws.
template <class T>
void registerType(TypeRegistry& registry) {
    // Must come before the builder, whose constructor already adds an entry.
    if (registry.has(T::kTypeName, typeid(T))) return;
    TypeBuilder<T> builder(registry, T::kTypeName);
    T::describeType(builder);
}

}  // namespace tb

// The registration body of a component type, in its .cpp file; it receives `t`, the type's
// TypeBuilder. The folder's register function calls registerType<Type>() to run it.
#define TB_REGISTER_TYPE(Type) void Type::describeType([[maybe_unused]] ::tb::TypeBuilder<Type>& t)

// In a registration body: a field or an operation under the member's own name, or under the
// authored name given first where the two differ.
#define TB_FIELD(member) t.field(#member, &std::remove_reference_t<decltype(t)>::Type::member)
// TB_FIELD uses the member's name as the content key, so renaming the member would change the key.
// This form keeps the two apart.
#define TB_FIELD_AS(name, member) t.field(name, &std::remove_reference_t<decltype(t)>::Type::member)
// decltype(t) is a reference, which has no nested names, so the reference is removed before ::Type
// is read.
#define TB_OP(member) t.op(#member, &std::remove_reference_t<decltype(t)>::Type::member)
#define TB_OP_AS(name, member) t.op(name, &std::remove_reference_t<decltype(t)>::Type::member)
