#pragma once
// The scenario commands for recorded runs (their rows are in RecordingCommands.cpp):
//   record FILE     the next run of the driving scene (or the one under way) is written to FILE
//                   when it ends
//   record stop     ends the run under way now and writes it
//   replay FILE     runs FILE again headless, in an engine of its own, and fails unless it
//                   repeated exactly (the same end pose to the bit, the same completion time)
//   replay last     the same with the run that ended last
// A FILE without a folder is in the data folder, where the game keeps its recordings.
#include <string>
#include <vector>

namespace tb {

class Engine;

struct ScenarioReplay {
    // When the script loads: empty when the words are right, else why not.
    static std::string checkRecord(const std::vector<std::string>& args);
    static std::string checkReplay(const std::vector<std::string>& args);
    // When the line runs: empty when it passed, else why it failed.
    static std::string record(Engine& engine, const std::vector<std::string>& args);
    static std::string replay(Engine& engine, const std::vector<std::string>& args);
};

}  // namespace tb
