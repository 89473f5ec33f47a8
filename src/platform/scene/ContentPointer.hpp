#pragma once
// Where a built object (and one of its components and fields) was written in a scene document,
// as a JSON pointer, for messages that name the place in the file.
#include <nlohmann/json.hpp>

#include <string>

namespace tb {

class SceneObject;
class Component;

// The deepest place of the object's path found in `doc` ("/objects/3/children/0/components/1/
// field"), or as much of it as the document has; empty when not even the root is there.
std::string contentPointer(const nlohmann::json& doc, const SceneObject* o, const Component* c = nullptr,
                           const std::string& field = {});

}  // namespace tb
