#pragma once
// Enumerations authored by name ("MiddleCenter") or by number (4). Include in .cpp files only,
// after platform/scene/Register.hpp, and specialise FieldCodec<E> as NamedEnumCodec<E, N>.
#include "platform/scene/Register.hpp"

#include <array>

namespace tb {

template <class E, size_t N>
struct NamedEnumCodec {
    static const std::array<const char*, N>& names();  // defined per enum

    static std::string list() {
        std::string s;
        for (size_t i = 0; i < N; ++i) s += (i ? ", " : "") + std::string(names()[i]);
        return s;
    }
    static std::string fromText(E& out, const std::string& text) {
        for (size_t i = 0; i < N; ++i)
            if (text == names()[i]) {
                out = E(i);
                return {};
            }
        return "unknown value \"" + text + "\" (expected one of " + list() + ")";
    }
    static std::string fromInt(E& out, long long i) {
        if (i < 0 || i >= (long long)N)
            return "value " + std::to_string(i) + " out of range 0.." + std::to_string(N - 1);
        out = E(i);
        return {};
    }
    static std::string load(E& out, const json& j, LoadContext&) {
        if (j.is_string()) return fromText(out, j.get<std::string>());
        if (j.is_number_integer()) return fromInt(out, j.get<long long>());
        return "expected one of " + list() + ", got " + jsonTypeName(j);
    }
    static Value get(const E& v) { return Value(int(v)); }
    static std::string set(E& out, const Value& v) {
        if (auto i = v.toInt()) return fromInt(out, *i);
        if (v.isString()) return fromText(out, *v.toString());
        return "expected one of " + list() + ", got " + v.describe();
    }
};

}  // namespace tb

// Names the values of an enumeration, in order, for content and scripts. Use inside namespace tb.
#define TB_ENUM_NAMES(E, N, ...)                                      \
    template <>                                                       \
    const std::array<const char*, N>& NamedEnumCodec<E, N>::names() { \
        static const std::array<const char*, N> n{__VA_ARGS__};       \
        return n;                                                     \
    }                                                                 \
    template <>                                                       \
    struct FieldCodec<E> : NamedEnumCodec<E, N> {}
