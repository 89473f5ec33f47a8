#pragma once
// The component types of platform/ui/, registered by name.
#include <vector>

namespace tb {

class ContentLibrary;
class Scene;
class TypeRegistry;
struct ContentProblem;

// Also adds the folder's rule of every scene.
void registerUiTypes(TypeRegistry& types);

// Of every scene the game or check-content builds: the sprite sheet reads, and every sprite that
// images and buttons name is in it.
void checkSpriteNames(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace tb
