/*
 * Empties a data folder in two passes: it first sorts every entry into the game's own or foreign,
 * then deletes. One foreign entry stops it before the first removal. Ownership is decided by file
 * name alone, so a new kind of data file must be added to the name test, or its presence makes the
 * clearing refuse.
 */
#include "app/FreshData.hpp"

#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/analytics/JsonLinesWriter.hpp"
#include "platform/analytics/RemoteAnalytics.hpp"
#include "platform/core/DataFolder.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "replay/BestRuns.hpp"

#include <vector>

namespace tb {

namespace fs = std::filesystem;

bool isGameDataFile(const std::string& name) {
    return PrefStore::ownsFile(name) || BestRuns::ownsFile(name) || name == EngineAnalytics::kFile ||
        name == RemoteAnalytics::kFile || JsonLinesWriter::isRotatedName(name, EngineAnalytics::kFile) ||
        JsonLinesWriter::isRotatedName(name, RemoteAnalytics::kFile) || name == "townbus.log" ||
        name == "townbus.log.old" || name == DataFolder::kLockFile;
}

bool clearGameData(const fs::path& dir, std::string& why) {
    std::error_code ec;
    // Does not follow links, so a dangling link at this path counts as existing and goes on to the
    // folder test.
    const auto st = fs::symlink_status(dir, ec);
    if (!fs::exists(st)) return true;
    if (std::string problem = DataFolder::problemWith(dir); !problem.empty()) {
        why = problem + "; leaving it as it is";
        return false;
    }
    std::vector<fs::path> own;
    std::vector<std::string> foreign;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // A folder under one of our names is not ours; a link under one is (the link, not its target).
        std::error_code sec;
        if (!isGameDataFile(name) || e.symlink_status(sec).type() == fs::file_type::directory) foreign.push_back(name);
        else if (name != DataFolder::kLockFile)  // held by this run; removing it would let a second game in
            own.push_back(e.path());
    }
    // A folder that cannot be opened gives an empty loop; without this test it would pass for an
    // empty folder.
    if (ec) {
        why = "cannot list " + dir.string() + ": " + ec.message();
        return false;
    }
    if (!foreign.empty()) {
        std::string list;
        // Names at most three: with five foreign entries the list shows three "and 2 more".
        for (size_t i = 0; i < foreign.size() && i < 3; ++i) list += (i ? ", " : "") + foreign[i];
        if (foreign.size() > 3) list += " and " + std::to_string(foreign.size() - 3) + " more";
        why = dir.string() + " holds files that are not the game's (" + list + "); not emptying it";
        return false;
    }
    for (const auto& p : own) {
        // A file that is already gone gives false with no error, which is fine; on a real error,
        // files removed earlier stay removed.
        if (!fs::remove(p, ec) && ec) {
            why = "cannot remove " + p.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace tb
