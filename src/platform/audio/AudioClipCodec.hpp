#pragma once
// Lets components have audio clip fields: authored as the clip's name ("cheer"), which must be a
// recipe in content/sounds/. Include after platform/scene/Register.hpp in .cpp files.
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

template <>
struct FieldCodec<AudioClipRef> {
    static std::string load(AudioClipRef& out, const json& j, LoadContext&) {
        out.reset();
        if (j.is_null()) return {};
        if (!j.is_string()) return "expected the name of a sound, got " + jsonTypeName(j);
        return find(out, j.get<std::string>());
    }
    static Value get(const AudioClipRef& v) { return Value(v ? v->name() : std::string()); }
    static std::string set(AudioClipRef& out, const Value& v) {
        if (v.isNone()) {
            out.reset();
            return {};
        }
        auto s = v.toString();
        if (!s) return "expected the name of a sound, got " + v.describe();
        return find(out, *s);
    }
    static std::string find(AudioClipRef& out, const std::string& name) {
        if (name.empty()) {
            out.reset();
            return {};
        }
        std::string err;
        out = AudioClips::findOrLoad(name, err);
        return err;
    }
};

}  // namespace tb
