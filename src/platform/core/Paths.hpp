#pragma once
// Where the game keeps its data (preferences, analytics) and finds its content.
#include <filesystem>

namespace tb {

struct Paths {
    // $XDG_DATA_HOME/townbus, else ~/.local/share/townbus, unless set (--data-dir).
    static std::filesystem::path dataDir();
    static void setDataDir(const std::filesystem::path& dir);
    // --content-dir, else the installed content, else the source tree's.
    static std::filesystem::path contentDir();
    static void setContentDir(const std::filesystem::path& dir);
    static std::filesystem::path defaultDataDir();
    static std::filesystem::path defaultContentDir(const char* argv0);
};

}  // namespace tb
