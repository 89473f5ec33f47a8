#pragma once
// The component types of platform/audio/, registered by name.
#include <vector>

namespace tb {

class ContentLibrary;
class Engine;
class TypeRegistry;
struct ContentProblem;

// Also adds the folder's check-content rule.
void registerAudioTypes(TypeRegistry& types);

// check-content: every sound recipe reads.
void checkSoundRecipes(Engine& engine, const ContentLibrary& lib, std::vector<ContentProblem>& out);

}  // namespace tb
