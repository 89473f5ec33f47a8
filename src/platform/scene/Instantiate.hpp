#pragma once
// Making objects at run time: from a template, or as a copy of a live object.
#include "platform/scene/ObjectTemplate.hpp"

#include <memory>

namespace tb {

class SceneObject;
class Transform;

// A new object from a template under `parent` (nullptr: a root of the active scene).
SceneObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent = nullptr);
// A copy of `original` and its subtree; references inside the copy point at the copy.
SceneObject* Instantiate(SceneObject* original, Transform* parent = nullptr);

}  // namespace tb
