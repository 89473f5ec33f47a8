#pragma once
// The component types of motion/, registered by name.
#include <vector>

namespace tb {

class ContentLibrary;
class Scene;
class TypeRegistry;
struct ContentProblem;

// Also adds the lerp paths' rule of every scene.
void registerMotionTypes(TypeRegistry& types);

// Of every scene the game or check-content builds: every lerp path has its holder, point template
// and points, sound times, and every ExecuteLerp an owner beside it.
void checkLerpPaths(const Scene& scene, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace tb
