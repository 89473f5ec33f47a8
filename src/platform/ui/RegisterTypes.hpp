#pragma once
// The component types of platform/ui/, registered by name.
#include <vector>

namespace tb {

class ContentLibrary;
class Engine;
class TypeRegistry;
struct ContentProblem;

// Also adds the folder's check-content rule.
void registerUiTypes(TypeRegistry& types);

// check-content: every sprite that images and buttons name is in the sprite sheet.
void checkSpriteNames(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace tb
