/*
 * Finds component types by name and uses their records to read, write and call members of live
 * components. Registration fills one map of TypeInfo; invoke, setField and getField go from a
 * component's type name to its record, search that record and then its bases, and hand over to the
 * callback stored there. A failed access comes back as error text, while a duplicate type name
 * throws. The free functions at the end turn authored JSON and reference strings into plain
 * values.
 */
#include "platform/scene/TypeRegistry.hpp"

#include "platform/core/ByName.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/scene/LoadContext.hpp"
#include "platform/scene/Register.hpp"

#include <cmath>
#include <stdexcept>

namespace tb {

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry registry;
    // The engine's core reaches operations and types by name through these.
    [[maybe_unused]] static const bool hooked = [] {
        // The hooks are set during the first call of get(), so the core can use these names only
        // after something has called it. The lambda needs no capture because registry is static.
        ByName::invoke = [](Component& c, std::string_view op) { return registry.invoke(c, op); };
        ByName::isInstanceOf = [](const Component& c, std::string_view typeName) {
            return tb::isInstanceOf(c, typeName);
        };
        return true;
    }();
    return registry;
}

TypeInfo& TypeRegistry::add(const std::string& name, std::type_index cppType) {
    // operator[] creates an empty slot for a new name, so a null pointer here means the name is
    // free. A taken name throws before its record is touched.
    auto& slot = types_[name];
    if (slot) throw std::logic_error("two component types are registered under the name \"" + name + "\"");
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
    slot->cppType = cppType;
    return *slot;
}

bool TypeRegistry::has(std::string_view name, std::type_index cppType) const {
    const TypeInfo* t = find(name);
    return t && t->cppType == cppType;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    // The map's std::less<> lets it compare a string_view directly, without building a std::string
    // for each lookup.
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::typeOf(const Component& c) const { return find(c.typeName()); }

// The returned pointer points into the type's fields vector, so it holds only until another field
// is added to that type.
const FieldInfo* TypeRegistry::findField(const TypeInfo& type, std::string_view field) const {
    // The type's own fields come first, so a field hides one of the same name in a base.
    for (auto& f : type.fields)
        if (f.name == field) return &f;
    // Bases are searched depth first in listed order, and a base name that is not registered is
    // skipped. The bases must not lead back to the type, because nothing stops the recursion then.
    for (auto& b : type.bases)
        if (const TypeInfo* bt = find(b))
            if (const FieldInfo* f = findField(*bt, field)) return f;
    return nullptr;
}

const OperationInfo* TypeRegistry::findOperation(const TypeInfo& type, std::string_view op) const {
    for (auto& o : type.operations)
        if (o.name == op) return &o;
    // Same order as findField: own operations first, then each base with its own bases.
    for (auto& b : type.bases)
        if (const TypeInfo* bt = find(b))
            if (const OperationInfo* o = findOperation(*bt, op)) return o;
    return nullptr;
}

std::vector<std::string> TypeRegistry::typeNames() const {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted.
    for (auto& [n, t] : types_) out.push_back(n);
    return out;
}

std::string TypeRegistry::invoke(Component& c, std::string_view op, const Value& arg) const {
    const TypeInfo* t = typeOf(c);
    if (!t) return "type " + std::string(c.typeName()) + " is not registered";
    const OperationInfo* o = findOperation(*t, op);
    if (!o) return std::string(c.typeName()) + " has no operation " + std::string(op);
    // An argument given to an operation that takes none is an error, not silently dropped. For the
    // other kinds the stored call judges the value itself.
    if (o->arg == ArgKind::None && !arg.isNone()) return std::string(op) + " takes no argument";
    return o->call(c, arg);
}

std::string TypeRegistry::setField(Component& c, std::string_view field, const Value& v) const {
    const TypeInfo* t = typeOf(c);
    if (!t) return "type " + std::string(c.typeName()) + " is not registered";
    const FieldInfo* f = findField(*t, field);
    if (!f) return std::string(c.typeName()) + " has no field " + std::string(field);
    return f->set(c, v);
}

std::optional<Value> TypeRegistry::getField(const Component& c, std::string_view field, int index,
                                            std::string* error) const {
    const TypeInfo* t = typeOf(c);
    // An unregistered type and a missing field end in the same error text here.
    const FieldInfo* f = t ? findField(*t, field) : nullptr;
    if (!f) {
        if (error) *error = std::string(c.typeName()) + " has no field " + std::string(field);
        return std::nullopt;
    }
    // A negative index skips these checks and is passed on to ask for the whole field. For an
    // array of 3, index 2 is read and index 3 is reported as out of range.
    if (index >= 0) {
        const int n = f->size(c);
        if (n < 0) {
            if (error) *error = std::string(field) + " is not an array";
            return std::nullopt;
        }
        if (index >= n) {
            if (error) *error = fmt::format("{}[{}] is out of range (size {})", field, index, n);
            return std::nullopt;
        }
    }
    return f->get(c, index);
}

bool isInstanceOf(const Component& c, std::string_view typeName) {
    // An exact name match needs no registration. Otherwise the test belongs to the named type, so
    // that type must be registered, not the component's own.
    if (c.typeName() == typeName) return true;
    const TypeInfo* t = TypeRegistry::get().find(typeName);
    return t && t->isInstance && t->isInstance(&c);
}

// ---- helpers of the field readers

std::string jsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::number_float: return "a number";
        // The JSON library stores signed and unsigned whole numbers as different kinds; authors
        // see one name for both.
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "a whole number";
        default: return "an unknown value";
    }
}

std::string loadFloats(float* out, int n, const json& j) {
    // The array check is needed besides the count, since a single JSON number also reports size 1.
    if (!j.is_array() || int(j.size()) != n)
        return fmt::format("expected an array of {} numbers, got {}", n,
                           j.is_array() ? fmt::format("{} elements", j.size()) : jsonTypeName(j));
    // Elements are written one by one, so an error at element 2 leaves the first two already
    // changed.
    for (int i = 0; i < n; ++i) {
        if (!j[size_t(i)].is_number())
            return fmt::format("element {} should be a number, got {}", i, jsonTypeName(j[size_t(i)]));
        if (auto err = jsonFloat(j[size_t(i)], out[i]); !err.empty()) return fmt::format("element {}: {}", i, err);
    }
    return {};
}

std::string loadColor(Color& out, const json& j) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Reads two hex digits starting at the given position, or gives -1 if either is not
            // one. "C8" becomes 12 * 16 + 8 = 200.
            auto hex = [&](size_t at) -> int {
                int v = 0;
                for (size_t i = at; i < at + 2; ++i) {
                    const char ch = s[i];
                    v *= 16;
                    if (ch >= '0' && ch <= '9') v += ch - '0';
                    else if (ch >= 'a' && ch <= 'f') v += ch - 'a' + 10;
                    else if (ch >= 'A' && ch <= 'F') v += ch - 'A' + 10;
                    else return -1;
                }
                return v;
            };
            // The positions step over the '#'. Without an alpha pair the colour is opaque:
            // "#FF8000" gives 255, 128, 0 and 255.
            int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
            if (r >= 0 && g >= 0 && b >= 0 && a >= 0) {
                out = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
                return {};
            }
        }
        return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1 for arrays of three. Parsing into this buffer keeps the output
        // unchanged when a component is bad.
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number() || !jsonFloat(j[i], f[i]).empty())
                return "colour components must be numbers from 0 to 1";
        }
        out = Color(f[0], f[1], f[2], f[3]);
        return {};
    }
    return "expected a colour [r, g, b] or [r, g, b, a] or \"#RRGGBB\", got " + jsonTypeName(j);
}

// Splits "@path#type", where the type part is optional. Both outputs may have been overwritten
// even when the result is false.
bool parseReference(const std::string& ref, std::string& path, std::string& type) {
    if (ref.size() < 2 || ref[0] != '@') return false;
    const size_t hash = ref.find('#');
    // The path starts at 1, so its length is hash - 1. In "@A#B" the hash is at 2, giving path "A"
    // and type "B".
    path = ref.substr(1, hash == std::string::npos ? std::string::npos : hash - 1);
    type = hash == std::string::npos ? std::string() : ref.substr(hash + 1);
    // "@#B" fails for its empty path and "@A#" for its empty type; "@A" passes with the type left
    // empty.
    return !path.empty() && (hash == std::string::npos || !type.empty());
}

}  // namespace tb
