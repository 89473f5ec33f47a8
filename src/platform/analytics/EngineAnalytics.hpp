#pragma once
// Engine analytics: custom events that carry only a name. Each is appended as a JSON line to
// <data-dir>/analytics.jsonl and written to the log.
#include <string>
#include <vector>

namespace tb {

struct EngineAnalytics {
    static void CustomEvent(const std::string& name);
    // Events sent by this process, oldest first (scripts and tests check them).
    static const std::vector<std::string>& sent();
    static int count(const std::string& name);
    static void clearForTests();
};

}  // namespace tb
