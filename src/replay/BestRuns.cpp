/*
 * Decides whether a run replaces the one kept for its level, and names and writes the file that
 * holds it. beats() compares the run with the kept file's header, or with the stored level time
 * when there is no such file. keep() writes without comparing, so beats() has to be asked first.
 * Both get their path from fileFor(), whose empty path means that the mode keeps no best run.
 */
#include "replay/BestRuns.hpp"

#include "gameplay/Mode.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "replay/ReplayFile.hpp"

#include <fmt/format.h>
#include <charconv>

namespace tb {

namespace fs = std::filesystem;

// Any stored value other than 14 counts as shown, not just 13.
bool BestRuns::ghostsShown() { return PrefStore::current().GetInt(kGhostKey) != kGhostsHidden; }

void BestRuns::setGhostsShown(bool shown) {
    PrefStore::current().SetInt(kGhostKey, shown ? kGhostsShown : kGhostsHidden);
}

fs::path BestRuns::fileFor(const fs::path& dir, int mode, int level) {
    const char* name = mode == int(Mode::ParkingMode) ? "parking" : mode == int(Mode::pickNdrop) ? "pickdrop" : nullptr;
    if (!name || level < 0) return {};
    return dir / fmt::format("bestrun-{}-{}{}", name, level, kExtension);
}

bool BestRuns::ownsFile(const std::string& name) {
    // Every recording in the data folder is the game's: the best runs and those scripts keep.
    auto ends = [&](const std::string& tail) {
        // The strict size test refuses a name that is nothing but the ending.
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return ends(kExtension) || ends(std::string(kExtension) + ".tmp");
}

std::optional<int> BestRuns::storedSeconds(int mode, int level) {
    std::string key;
    if (mode == int(Mode::ParkingMode)) key = "Level" + std::to_string(level) + "Time";
    else if (mode == int(Mode::pickNdrop)) key = "Level2" + std::to_string(level) + "Time2";
    else return std::nullopt;
    const std::string text = PrefStore::current().GetString(key);
    // "{0:0}:{1:00}": minutes, a colon, two-digit seconds.
    const size_t colon = text.find(':');
    // In "2:05" the colon is at 1 and two characters follow it, which gives 2 * 60 + 5 = 125. An
    // empty text has no colon and so no time.
    if (colon == std::string::npos || colon == 0 || text.size() - colon - 1 != 2) return std::nullopt;
    int minutes = 0, seconds = 0;
    auto a = std::from_chars(text.data(), text.data() + colon, minutes);
    auto b = std::from_chars(text.data() + colon + 1, text.data() + text.size(), seconds);
    // Each number must fill its whole part, so "1:5x" is refused. from_chars accepts a minus sign,
    // hence the tests below zero, and the cap on minutes keeps the sum within an int.
    if (a.ec != std::errc() || a.ptr != text.data() + colon || b.ec != std::errc() ||
        b.ptr != text.data() + text.size() || minutes < 0 || minutes > 100000 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return minutes * 60 + seconds;
}

bool BestRuns::beats(const RunHeader& run, const fs::path& dir, std::optional<int> stored, std::string& why) {
    if (!run.finished) {
        why = "the run was not finished";
        return false;
    }
    const fs::path file = fileFor(dir, run.mode, run.level);
    if (file.empty()) {
        why = "free mode keeps no best run";
        return false;
    }
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as a
    // kept file.
    if (fs::exists(fs::symlink_status(file, ec))) {
        RunHeader kept;
        std::string error;
        if (ReplayFile::readHeader(file, kept, error) && kept.finished && kept.mode == run.mode &&
            kept.level == run.level) {
            // A tie leaves the kept run in place.
            if (run.completionSeconds < kept.completionSeconds) return true;
            why = fmt::format("{:.2f} s is not faster than the kept run's {:.2f} s", run.completionSeconds,
                              kept.completionSeconds);
            return false;
        }
        // A file that is unreadable, unfinished or from another level loses to any finished run;
        // the stored level time is not consulted in that case.
        logf("best runs: {} cannot be used ({}); the new run takes its place", file.string(), error);
        return true;
    }
    if (stored && run.clockSeconds >= *stored) {
        why = fmt::format("{} s is not faster than the stored level time of {} s", run.clockSeconds, *stored);
        return false;
    }
    return true;
}

bool BestRuns::keep(const RunRecording& run, const fs::path& dir, std::string& error) {
    const fs::path file = fileFor(dir, run.header.mode, run.header.level);
    if (file.empty()) {
        error = "free mode keeps no best run";
        return false;
    }
    std::error_code ec;
    // The result in ec is not looked at: without the folder the write below fails and reports its
    // own error.
    fs::create_directories(dir, ec);
    return ReplayFile::write(file, run, error);
}

}  // namespace tb
