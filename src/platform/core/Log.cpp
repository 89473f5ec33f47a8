#include "platform/core/Log.hpp"

#include "platform/core/SafeFile.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tb {
namespace {
struct LogState {
    std::vector<std::string> lines;
    std::atomic<bool> echo{false};
    bool verbose = false;
    AppendFile file;
    std::string fileName;
    bool fileFull = false;
    std::mutex mutex;  // the ads SDK's threads may log too
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kMaxLines = 200000;
// A run's log file stops here: a game left running for days never fills the player's disk.
constexpr long long kMaxFileBytes = 32ll << 20;
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.emplace_back(line);
    if (s.echo) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    if (s.file.isOpen() && !s.fileFull) {
        std::string why;
        if (s.file.size() + (long long)line.size() + 1 > kMaxFileBytes) {
            s.fileFull = true;
            s.file.append("log: " + s.fileName + " is full; the rest of this run's log is not kept in it\n", why);
        } else {
            std::string text(line);
            text += '\n';
            s.file.append(text, why);  // a line that does not fit the disk is left out whole
        }
    }
}

const std::vector<std::string>& Log::lines() { return state().lines; }

bool Log::contains(std::string_view substring) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& l : s.lines)
        if (l.find(substring) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setEcho(bool echo) { state().echo = echo; }
bool Log::echo() { return state().echo; }

void Log::setVerbose(bool verbose) { state().verbose = verbose; }
bool Log::verbose() { return state().verbose; }

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.fileName = path;
    s.fileFull = false;
    if (path.empty()) return;
    std::string why;
    if (!s.file.open(path, why)) {
        // Kept in memory and, with --verbose, on the terminal; the game runs on.
        s.lines.emplace_back("log: cannot write " + path + ": " + why);
        if (s.echo) std::fprintf(stderr, "log: cannot write %s: %s\n", path.c_str(), why.c_str());
    }
}

}  // namespace tb
