/*
 * Turns house-ad content into records and store links, reporting the first bad field as text and
 * giving an empty string on success.
 */
#include "ads/HouseAdDataCodec.hpp"

#include <cctype>
#include <set>

namespace tb {

// A failure part way leaves the earlier fields already written.
std::string loadTextRecord(const json& j, std::initializer_list<std::pair<const char*, std::string*>> fields) {
    if (!j.is_object()) return "expected an object, got " + jsonTypeName(j);
    // Collects the expected names, so the last loop can spot extra keys.
    std::set<std::string> known;
    for (auto& [name, slot] : fields) {
        known.insert(name);
        auto it = j.find(name);
        if (it == j.end()) return std::string("missing \"") + name + "\"";
        if (!it->is_string()) return std::string("\"") + name + "\": expected a string, got " + jsonTypeName(*it);
        *slot = it->get<std::string>();
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) return "unknown field \"" + it.key() + "\"";
    return {};
}

}  // namespace tb

std::string storeDetailsUrl(const std::string& gamelink) {
    // Store ids are dotted names; anything else would change the address, so it is left out.
    std::string id;
    // The cast matters: std::isalnum is undefined for negative char values.
    for (char c : gamelink)
        if (std::isalnum((unsigned char)c) || c == '.' || c == '_') id += c;
    return "https://sister-games.example/store/apps/details?id=" + id;
}
