#pragma once
// Lets a component have lists of house-ad records: include after platform/scene/Register.hpp.
#include "ads/HouseAdData.hpp"
#include "platform/scene/Register.hpp"

#include <utility>

namespace tb {

// Reads an object of text fields, every one named; an unknown or missing one is an error.
std::string loadTextRecord(const json& j, std::initializer_list<std::pair<const char*, std::string*>> fields);

template <>
struct FieldCodec<BannerData> {
    static std::string load(BannerData& out, const json& j, LoadContext&) {
        return loadTextRecord(j,
                              {{"gamelink", &out.gamelink},
                               {"gamebg", &out.gamebg},
                               {"Image1", &out.Image1},
                               {"Image2", &out.Image2},
                               {"Image3", &out.Image3}});
    }
    static Value get(const BannerData& v) { return Value(v.gamelink); }
    static std::string set(BannerData&, const Value& v) { return "a house banner cannot be set from " + v.describe(); }
};

template <>
struct FieldCodec<NativeData> {
    static std::string load(NativeData& out, const json& j, LoadContext&) {
        return loadTextRecord(j, {{"gamelink", &out.gamelink}, {"ads_sprite", &out.ads_sprite}});
    }
    static Value get(const NativeData& v) { return Value(v.gamelink); }
    static std::string set(NativeData&, const Value& v) { return "a house panel cannot be set from " + v.describe(); }
};

}  // namespace tb
