/*
 * Answers where the data and content folders are: a folder given to a setter wins, else the
 * default is worked out again at each call, from the environment for data and from the
 * executable's place for content.
 */
#include "platform/core/Paths.hpp"

#include <cstdlib>
#include <optional>

namespace tb {

namespace {
std::optional<std::filesystem::path> g_data, g_content;
}

std::filesystem::path Paths::defaultDataDir() {
    // An empty variable counts as unset; otherwise the result would be a path relative to the
    // working folder.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "townbus";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/townbus";
    return std::filesystem::current_path() / "townbus-data";
}

std::filesystem::path Paths::dataDir() { return g_data ? *g_data : defaultDataDir(); }
void Paths::setDataDir(const std::filesystem::path& d) { g_data = d; }

std::filesystem::path Paths::defaultContentDir(const char*) {
    // An installed game (<prefix>/bin/townbus) reads <prefix>/share/townbus/content; a game run
    // from its build folder reads the source tree's content.
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the binary: /usr/bin/townbus gives /usr, then
        // /usr/share/townbus/content. The scenes folder must exist there for it to count as
        // installed.
        auto installed = exe.parent_path().parent_path() / "share/townbus/content";
        if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
    }
    return TB_SOURCE_CONTENT;
}

std::filesystem::path Paths::contentDir() { return g_content ? *g_content : defaultContentDir(nullptr); }
void Paths::setContentDir(const std::filesystem::path& d) { g_content = d; }

}  // namespace tb
