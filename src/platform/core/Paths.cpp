/*
 * Picks the folders the game uses: one set by the program wins, with no check that it exists, and
 * otherwise the environment, the executable's place and the configured paths decide. An
 * environment variable that is set but empty counts as unset. contentDir() keeps its first search
 * result for the life of the process, while dataDir() reads the environment again on each call
 * until a folder is set.
 */
#include "platform/core/Paths.hpp"

#include "generated/InstallLayout.hpp"

#include <cstdlib>
#include <optional>

namespace tb {

namespace fs = std::filesystem;

namespace {
std::optional<fs::path> g_data, g_content;

std::optional<fs::path> executableDir() {
    std::error_code ec;
    auto exe = fs::canonical("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
}
}  // namespace

fs::path Paths::defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "townbus";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/townbus";
    return fs::current_path() / "townbus-data";
}

fs::path Paths::dataDir() { return g_data ? *g_data : defaultDataDir(); }
void Paths::setDataDir(const fs::path& d) { g_data = d; }

bool Paths::holdsContent(const fs::path& dir) {
    std::error_code ec;
    // An empty path would otherwise turn into the relative `scenes` and could match a folder in
    // the current directory. With the error code, a folder that cannot be examined counts as
    // holding no content instead of throwing.
    return !dir.empty() && fs::is_directory(dir / "scenes", ec);
}

std::vector<fs::path> Paths::contentCandidates() {
    if (const char* env = std::getenv("TOWNBUS_CONTENT_DIR"); env && *env) return {fs::path(env)};
    std::vector<fs::path> out;
    const auto exe = executableDir();
    if (exe) out.push_back((*exe / tb::install::kContentFromBinDir).lexically_normal());
    out.push_back(fs::path(tb::install::kInstalledContentDir));
    if (exe) out.push_back(*exe / "content");
    return out;
}

std::optional<fs::path> Paths::findContentDir() {
    for (const fs::path& p : contentCandidates())
        if (holdsContent(p)) return p;
    return std::nullopt;
}

fs::path Paths::contentDir() {
    // Tested ahead of the cached search, so setContentDir() still takes effect after an earlier
    // call.
    if (g_content) return *g_content;
    // Looked up once: the executable and the environment do not move while the game runs.
    static const fs::path found = [] {
        if (auto p = findContentDir()) return *p;
        auto all = contentCandidates();
        return all.empty() ? fs::path() : all.front();
    }();
    return found;
}

void Paths::setContentDir(const fs::path& d) { g_content = d; }

fs::path Paths::systemFontDir() { return tb::install::kSystemFontDir; }

}  // namespace tb
