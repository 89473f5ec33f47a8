#pragma once
// Where a built object (and one of its components and fields) was written in its scene file, for
// the messages of content rules that name the file, the place and the reason.
#include "platform/scene/LoadContext.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace tb {

class SceneObject;
class Component;
class ContentLibrary;

// The deepest place of the object's path found in `doc` ("/objects/3/children/0/components/1/
// field"), or as much of it as the document has; empty when not even the root is there. Among
// objects of the same name the one at the object's own sibling index is taken first.
std::string contentPointer(const nlohmann::json& doc, const SceneObject* o, const Component* c = nullptr,
                           const std::string& field = {});

// Names the places of a rule's problems. The scene documents come from the library, which reads
// each file once and only when a problem needs it.
class ContentPlaces {
public:
    // `scene`: the file named for problems of no object, or of an object of no scene.
    explicit ContentPlaces(const ContentLibrary& lib, std::string scene = {}) : lib_(lib), scene_(std::move(scene)) {}

    // "scenes/NAME.json" of the object's scene; empty when neither it nor the rule names one.
    std::string file(const SceneObject* o = nullptr) const;
    std::string pointer(const SceneObject* o, const Component* c = nullptr, const std::string& field = {}) const;

    ContentProblem at(const SceneObject* o, std::string reason) const {
        return {file(o), pointer(o), std::move(reason)};
    }
    ContentProblem at(const SceneObject* o, const Component* c, std::string reason) const {
        return {file(o), pointer(o, c), std::move(reason)};
    }
    ContentProblem at(const SceneObject* o, const Component* c, const std::string& field, std::string reason) const {
        return {file(o), pointer(o, c, field), std::move(reason)};
    }

private:
    const ContentLibrary& lib_;
    std::string scene_;
};

}  // namespace tb
