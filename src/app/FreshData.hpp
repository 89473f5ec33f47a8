#pragma once
// --fresh-data: start from an empty data folder without touching anything that is not the game's.
#include <filesystem>
#include <string>

namespace tb {

// The file names the game writes into its data folder: the preference store and its copies, the
// analytics logs.
bool isGameDataFile(const std::string& fileName);

// Removes the game's own files from `dir`. A missing folder is fine. Refuses (false, with `why`)
// a path that is not a folder, or a folder that holds anything else, and then removes nothing.
bool clearGameData(const std::filesystem::path& dir, std::string& why);

}  // namespace tb
