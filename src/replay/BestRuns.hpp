#pragma once
// Each level's best run, kept in the data folder as a file of its own: bestrun-parking-N.tbrun and
// bestrun-pickdrop-N.tbrun (N the 0-based level). A finished run replaces the kept one only when
// it is faster; with none kept yet it must beat the level time the player already has stored.
//
// Ghosts: while a level with a best run is driven, its bus drives along as a ghost unless the
// player turned ghosts off. The setting is the stored integer "GhostBus": 13 shown (also when
// absent), 14 hidden.
#include "platform/core/PerEngine.hpp"
#include "replay/RunRecording.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace tb {

struct BestRuns {
    static inline const std::string kGhostKey = "GhostBus";
    static constexpr int kGhostsShown = 13, kGhostsHidden = 14;
    static bool ghostsShown();
    static void setGhostsShown(bool shown);
    // Off in the engine of a replay: the run is shown as it was, without today's ghost.
    static inline PerEngine<bool> ghostsInThisEngine{true};

    static constexpr const char* kExtension = ".tbrun";
    // The file of a level's best run; empty for free mode, which has no levels to finish.
    static std::filesystem::path fileFor(const std::filesystem::path& dir, int mode, int level);
    // Recordings (*.tbrun) and what a write leaves behind: --fresh-data clears them with the rest.
    static bool ownsFile(const std::string& fileName);

    // The level time the player has stored for a level ("Level3Time" = "0:42"), in seconds.
    static std::optional<int> storedSeconds(int mode, int level);
    // Whether a finished run is faster than what the level keeps: the kept run's time, else
    // `stored` (the stored level time when the run began), else nothing (any finish is kept).
    static bool beats(const RunHeader& run, const std::filesystem::path& dir, std::optional<int> stored,
                      std::string& why);
    // Writes the run as its level's best; false with the error when the file cannot be written.
    static bool keep(const RunRecording& run, const std::filesystem::path& dir, std::string& error);
};

}  // namespace tb
