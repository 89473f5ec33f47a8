#pragma once
// The component types of motion/, registered by name.
#include <vector>

namespace tb {

class ContentLibrary;
class Engine;
class TypeRegistry;
struct ContentProblem;

// Also adds the lerp paths' check-content rule.
void registerMotionTypes(TypeRegistry& types);

// check-content: every lerp path has its holder, point template and points, and every
// ExecuteLerp an owner beside it.
void checkLerpPaths(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace tb
