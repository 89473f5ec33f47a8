#pragma once
// Engine analytics: custom events that carry only a name. Each is appended as a JSON line with a
// time stamp to <data-dir>/analytics.jsonl (by a writer thread, never blocking a frame) and
// written to the log. The file is rotated at JsonLinesWriter::kMaxFileBytes, keeping one old
// file (analytics.jsonl.1).
#include <string>
#include <vector>

namespace tb {

struct EngineAnalytics {
    static constexpr const char* kFile = "analytics.jsonl";
    static void CustomEvent(const std::string& name);
    // Events sent by this process, oldest first (scripts and tests check them).
    static const std::vector<std::string>& sent();
    static int count(const std::string& name);
    static void clearForTests();
    // Waits until every event sent so far is in its file, or `seconds` have passed (false).
    static bool flush(double seconds = 5.0);
    // Whether this engine's events (these and the remote analytics') reach their files; a replay
    // of a recorded run sends nothing anywhere. On unless switched off.
    static void setWritingFiles(bool on);
    static bool writingFiles();
};

// Milliseconds since 1970, the time stamp of every analytics line.
long long analyticsTimestampMs();

}  // namespace tb
