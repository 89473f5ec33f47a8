#pragma once
// A loosely typed value: operation arguments, fields read and written by scripts and tools.
#include <optional>
#include <string>
#include <variant>

namespace tb {

class SceneObject;

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int, float, std::string, SceneObject*>;
    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(i) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(float(d)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(SceneObject* o) : v_(o) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int>(v_); }
    bool isFloat() const { return std::holds_alternative<float>(v_); }
    bool isNumber() const { return isInt() || isFloat(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isObject() const { return std::holds_alternative<SceneObject*>(v_); }

    // Conversions that fail (nullopt) rather than guess: a float converts to int only when whole.
    std::optional<bool> toBool() const;
    std::optional<int> toInt() const;
    std::optional<float> toFloat() const;
    std::optional<std::string> toString() const;
    SceneObject* toObject() const { return isObject() ? std::get<SceneObject*>(v_) : nullptr; }

    // For messages and script output.
    std::string describe() const;
    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

}  // namespace tb
