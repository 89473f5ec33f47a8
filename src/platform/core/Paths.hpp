#pragma once
// Where the game keeps its data (preferences, analytics) and finds its content.
#include <filesystem>
#include <optional>
#include <vector>

namespace tb {

struct Paths {
    // $XDG_DATA_HOME/townbus, else ~/.local/share/townbus, unless set (--data-dir).
    static std::filesystem::path dataDir();
    static void setDataDir(const std::filesystem::path& dir);
    static std::filesystem::path defaultDataDir();

    // The content folder: the one set (--content-dir), else the first of contentCandidates()
    // that holds content, else the first candidate (so an error names a real place).
    static std::filesystem::path contentDir();
    static void setContentDir(const std::filesystem::path& dir);
    // The folders the game looks in when none is set, in order: $TOWNBUS_CONTENT_DIR alone when
    // that is set; else the installed content beside the executable (<bindir>/../<datadir>/content,
    // as configured), the configured data folder itself, and a build folder's `content` link.
    static std::vector<std::filesystem::path> contentCandidates();
    // The first candidate that holds content (a `scenes` folder), if any.
    static std::optional<std::filesystem::path> findContentDir();
    static bool holdsContent(const std::filesystem::path& dir);

    // The folder of the system's DejaVu fonts, used when the content has no fonts of its own.
    static std::filesystem::path systemFontDir();
};

}  // namespace tb
