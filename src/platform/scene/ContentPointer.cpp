/*
 * Finds where a live object was written in a scene document by matching names from the root down.
 * The parent chain is collected upwards and reversed, then each step searches one level's list and
 * extends the pointer, so the answer is the longest matched prefix. A component and field are
 * appended only when the object itself was found.
 */
#include "platform/scene/ContentPointer.hpp"

#include "platform/core/Component.hpp"
#include "platform/core/SceneObject.hpp"

#include <algorithm>
#include <vector>

namespace tb {

std::string contentPointer(const nlohmann::json& doc, const SceneObject* o, const Component* c,
                           const std::string& field) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* p = o; p; p = p->parent()) chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    const nlohmann::json* list = doc.is_object() && doc.contains("objects") ? &doc["objects"] : nullptr;
    std::string at = "/objects", best;
    const nlohmann::json* entry = nullptr;
    for (const SceneObject* p : chain) {
        entry = nullptr;
        if (!list || !list->is_array()) break;
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].is_object() && (*list)[i].value("name", std::string()) == p->name) {
                entry = &(*list)[i];
                at += "/" + std::to_string(i);
                break;
            }
        if (!entry) break;
        // `best` stops at the last match while `at` runs ahead to "/children": a child missing
        // under the fourth root yields "/objects/3".
        best = at;
        list = entry->contains("children") ? &(*entry)["children"] : nullptr;
        at += "/children";
    }
    if (entry && c && entry->contains("components") && (*entry)["components"].is_array()) {
        const auto& comps = (*entry)["components"];
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].is_object() && comps[i].value("type", std::string()) == c->typeName()) {
                best += "/components/" + std::to_string(i);
                if (!field.empty()) best += "/" + field;
                break;
            }
    }
    return best;
}

}  // namespace tb
