/*
 * Converts the variant held by a Value by testing its alternative first, so a type with no
 * conversion gives nullopt instead of an exception from std::get. Strings are never parsed as
 * numbers.
 */
#include "platform/core/Value.hpp"

#include "platform/core/SceneObject.hpp"

#include <fmt/format.h>
#include <cmath>

namespace tb {

std::optional<bool> Value::toBool() const {
    if (isBool()) return std::get<bool>(v_);
    if (isInt()) return std::get<int>(v_) != 0;
    return std::nullopt;
}

std::optional<int> Value::toInt() const {
    if (isInt()) return std::get<int>(v_);
    if (isBool()) return std::get<bool>(v_) ? 1 : 0;
    if (isFloat()) {
        const float f = std::get<float>(v_);
        // 3.0 gives 3 and 3.5 gives nullopt. The bound stays below the int maximum, so the cast is
        // defined; it also rejects infinity, and NaN fails the floor comparison.
        if (std::floor(f) == f && std::fabs(f) < 2.1e9f) return int(f);
    }
    return std::nullopt;
}

std::optional<float> Value::toFloat() const {
    if (isFloat()) return std::get<float>(v_);
    // Integers beyond 2^24 may round: 16777217 becomes 16777216.
    if (isInt()) return float(std::get<int>(v_));
    return std::nullopt;
}

std::optional<std::string> Value::toString() const {
    if (isString()) return std::get<std::string>(v_);
    return std::nullopt;
}

std::string Value::describe() const {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // Quotes keep the string "5" apart from the int 5, and an empty Value reads
            // differently from a null object.
            if constexpr (std::is_same_v<T, std::monostate>) return "none";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, int>) return std::to_string(x);
            else if constexpr (std::is_same_v<T, float>) return fmt::format("{}", x);
            else if constexpr (std::is_same_v<T, std::string>) return "\"" + x + "\"";
            else return x ? "object " + x->path() : "null";
        },
        v_);
}

}  // namespace tb
