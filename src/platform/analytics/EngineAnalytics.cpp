/*
 * Keeps the name of every custom event in a per-engine list, logs it and queues a JSON line on the
 * shared writer. The list and the log come first and are unconditional; only the file line depends
 * on the built-in services and the writing switch. sent() and count() read the list, so they work
 * the same with writing switched off.
 */
#include "platform/analytics/EngineAnalytics.hpp"

#include "platform/analytics/JsonLinesWriter.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/Services.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace tb {

namespace {
std::vector<std::string>& events() {
    static PerEngine<std::vector<std::string>> e;
    return e.get();
}
PerEngine<bool> g_writing{true};
}  // namespace

void EngineAnalytics::setWritingFiles(bool on) { g_writing = on; }
bool EngineAnalytics::writingFiles() { return g_writing; }

long long analyticsTimestampMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void EngineAnalytics::CustomEvent(const std::string& name) {
    events().push_back(name);
    logf("Analytics event: {}", name);
    nlohmann::json line;
    line["event"] = name;
    line["time"] = analyticsTimestampMs();
    // With no current engine the line simply has no "frame" key, so readers must treat it as
    // optional.
    if (Engine* e = Engine::current()) line["frame"] = e->time().frameCount;
    // Written on the writer's thread: sending never waits for the disk. A build without the
    // analytics services sends nothing, and neither does a replay.
    if (Services::builtIn() && g_writing) JsonLinesWriter::shared().append(Paths::dataDir() / kFile, line.dump());
}

const std::vector<std::string>& EngineAnalytics::sent() { return events(); }

int EngineAnalytics::count(const std::string& name) { return int(std::count(events().begin(), events().end(), name)); }

void EngineAnalytics::clearForTests() { events().clear(); }

// The writer is shared, so this also waits for remote analytics lines queued earlier.
bool EngineAnalytics::flush(double seconds) { return JsonLinesWriter::shared().flush(seconds); }

}  // namespace tb
