#pragma once
// What `townbus check-content` adds to the content check: the scenes the game opens by name must
// be there as files it can read, or the game would pass the check and then stop on the way.
#include "platform/scene/LoadContext.hpp"

#include <string>
#include <vector>

namespace tb {

class ContentLibrary;

// The splash (the first scene), the menu, the driving scene and its town, and every scene the
// content itself names (level loaders' "sceneName", "Load2ndPart" calls). A scene file that is a
// folder, a link to nothing or not a regular file is reported too.
std::vector<ContentProblem> checkScenesByName(const ContentLibrary& lib, const std::string& firstScene = "Splash");

}  // namespace tb
