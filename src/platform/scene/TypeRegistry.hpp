#pragma once
// Every component type registers its authored fields and public operations here, by name. The
// content loader, buttons, listener lists, animation events, delayed calls and scenario scripts
// all reach fields and operations through this registry and in no other way.
//
// Registration is explicit: the class body has TB_COMPONENT(Name); its .cpp file holds the body
// (include "platform/scene/Register.hpp"),
//   TB_REGISTER_TYPE(ParkingUI) {
//       TB_FIELD(FillParking);
//       TB_FIELD_AS("Seed name", member);  // only where the authored name differs
//       TB_OP(PauseGame);
//   }
// and the folder's register function calls registerType<ParkingUI>(types). app/ calls every
// folder's function once (registerAll); nothing registers itself behind the linker's back.
#include "platform/core/Component.hpp"
#include "platform/core/Value.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tb {

class LoadContext;
class SceneObject;

// Old object -> new object, used when an object tree is cloned.
using ObjectRemap = std::unordered_map<const SceneObject*, SceneObject*>;

struct FieldInfo {
    std::string name;
    // Reads an authored JSON value into the field; returns an error text, or empty when fine.
    std::function<std::string(Component&, const nlohmann::json&, LoadContext&)> load;
    // The field's value (index >= 0: one element of an array field).
    std::function<Value(const Component&, int index)> get;
    // Writes a value; returns an error text, or empty when fine.
    std::function<std::string(Component&, const Value&)> set;
    // Number of elements of an array field, -1 for other fields.
    std::function<int(const Component&)> size;
    // Points references at the copies after a clone (references outside the clone stay).
    std::function<void(Component&, const ObjectRemap&)> remap;
    // The values content may give a number field, both ends included (the loader refuses others).
    std::optional<std::pair<double, double>> range;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Returns an error text (bad argument), or empty.
    std::function<std::string(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::vector<std::string> bases;                      // registered base types whose fields and operations it has
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<bool(const Component*)> isInstance;
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // empty if not copyable
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // An object carries at most one component of this type (a second Camera on one object is an
    // authoring error the loader refuses).
    bool onePerObject = false;
};

class TypeRegistry {
public:
    static TypeRegistry& get();

    // A new type; throws std::logic_error when another type already has the name.
    TypeInfo& add(const std::string& name, std::type_index cppType);
    // Is this very type registered under this name?
    bool has(std::string_view name, std::type_index cppType) const;
    const TypeInfo* find(std::string_view name) const;
    // The registered type of a live component (its most derived registered type).
    const TypeInfo* typeOf(const Component& c) const;
    // Looks through the type and its bases.
    const FieldInfo* findField(const TypeInfo& type, std::string_view field) const;
    const OperationInfo* findOperation(const TypeInfo& type, std::string_view op) const;
    std::vector<std::string> typeNames() const;

    // Calls an operation by name on a component; returns an error text, or empty.
    std::string invoke(Component& c, std::string_view op, const Value& arg = {}) const;
    std::string setField(Component& c, std::string_view field, const Value& v) const;
    std::optional<Value> getField(const Component& c, std::string_view field, int index = -1,
                                  std::string* error = nullptr) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Is `c` an instance of the registered type `typeName` (or of a type derived from it)?
bool isInstanceOf(const Component& c, std::string_view typeName);

}  // namespace tb
