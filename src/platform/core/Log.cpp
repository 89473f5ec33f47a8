/*
 * Keeps the log in one process-wide state, made on first use. A written line goes to memory, then
 * to stderr if echo is on, then to the file if one is open. Writing, searching, clearing and
 * changing the file take the same mutex, so these steps do not interleave between threads.
 */
#include "platform/core/Log.hpp"

#include <cstdio>
#include <mutex>

namespace tb {
namespace {
struct LogState {
    std::vector<std::string> lines;
    bool echo = false;
    bool verbose = false;
    std::FILE* file = nullptr;
    std::mutex mutex;  // the ads SDK's threads may log too
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr size_t kMaxLines = 200000;
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // At 200000 lines the oldest 100000 go in one erase, so the cost of shifting the rest is not
    // paid on every write.
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.emplace_back(line);
    if (s.echo) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    if (s.file) {
        std::fprintf(s.file, "%.*s\n", int(line.size()), line.data());
        // Flushed per line, so the lines before a crash are already out of the process.
        std::fflush(s.file);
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

void Log::setVerbose(bool verbose) { state().verbose = verbose; }
bool Log::verbose() { return state().verbose; }

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // Append mode keeps what the file already holds. If opening fails the pointer is null and
    // write skips the file.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

}  // namespace tb
