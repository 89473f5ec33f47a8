/*
 * Works backwards from a built object to the JSON entry it was written as, by following the names
 * of its ancestors down through the scene document. ContentPlaces adds the scene's file name and
 * gets the document from the library, so a rule can report a place from the object alone.
 */
#include "platform/scene/ContentPlaces.hpp"

#include "platform/core/Component.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Transform.hpp"
#include "platform/scene/ContentLoader.hpp"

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
    // Goes down one level for each ancestor, and best keeps the last place that was found. If the
    // root is entry 3, its child is entry 0 and the object below came from a template, the result
    // is "/objects/3/children/0".
    for (const SceneObject* p : chain) {
        entry = nullptr;
        if (!list || !list->is_array()) break;
        auto named = [&](size_t i) {
            return (*list)[i].is_object() && (*list)[i].value("name", std::string()) == p->name;
        };
        const int sibling = p->transform().siblingIndex();
        size_t hit = list->size();
        // The object's own position is tried first, which tells entries of the same name apart.
        // The search by name alone serves objects whose index differs from the file's.
        if (sibling >= 0 && size_t(sibling) < list->size() && named(size_t(sibling))) hit = size_t(sibling);
        for (size_t i = 0; hit == list->size() && i < list->size(); ++i)
            if (named(i)) hit = i;
        // Made by a template: the nearest authored object names the place.
        if (hit == list->size()) break;
        entry = &(*list)[hit];
        at += "/" + std::to_string(hit);
        best = at;
        list = entry->contains("children") ? &(*entry)["children"] : nullptr;
        at += "/children";
    }
    // entry is null when the walk stopped early, so a component is not looked up on an ancestor
    // that does not own it.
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

std::string ContentPlaces::file(const SceneObject* o) const {
    const std::string name = o && o->scene() ? o->scene()->name : scene_;
    return name.empty() ? std::string() : "scenes/" + name + ".json";
}

// Without an object in a scene there is no document to search, so the place stays empty even where
// file() can still name the rule's scene.
std::string ContentPlaces::pointer(const SceneObject* o, const Component* c, const std::string& field) const {
    if (!o || !o->scene()) return "";
    return contentPointer(lib_.sceneDocument(o->scene()->name), o, c, field);
}

}  // namespace tb
