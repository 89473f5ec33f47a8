#pragma once
// `townbus lerp SCENE OBJECT OPERATION [ARG]`: runs one point-authoring operation of the
// LerpPathScript on OBJECT and writes the scene file back, changing only what the operation
// changed (see LerpTool.cpp for how the file keeps its formatting).
#include <string>

namespace CLI {
class App;
}

namespace tb {

struct LerpToolArgs {
    std::string scene;      // a scene name in the content folder, or a path to a scene file
    std::string object;     // "Path/To/Owner" from the scene's roots
    std::string operation;  // an authoring operation of LerpPathScript
    std::string argument;   // Remove: the index; AttachPointsToParent: an object path; SpawnPoints: the count
};

// Adds the subcommand's arguments (`townbus lerp`, see CliCommands.cpp); `args` is filled when
// it is given.
void addLerpArguments(CLI::App& command, LerpToolArgs& args);

// Returns the exit code: 0 written, 1 refused (nothing written), 2 the scene is broken.
int runLerpTool(const LerpToolArgs& args, const std::string& contentDir);

}  // namespace tb
