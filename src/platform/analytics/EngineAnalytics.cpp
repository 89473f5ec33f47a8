#include "platform/analytics/EngineAnalytics.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace tb {

namespace {
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}
}  // namespace

void EngineAnalytics::CustomEvent(const std::string& name) {
    events().push_back(name);
    logf("Analytics event: {}", name);
    nlohmann::json line;
    line["event"] = name;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    if (Engine* e = Engine::current()) line["frame"] = e->time().frameCount;
    std::error_code ec;
    const auto dir = Paths::dataDir();
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(dir / "analytics.jsonl", std::ios::app);
    if (out) out << line.dump() << '\n';
    else logf("Analytics: cannot write {}", (dir / "analytics.jsonl").string());
}

const std::vector<std::string>& EngineAnalytics::sent() { return events(); }

int EngineAnalytics::count(const std::string& name) {
    return int(std::count(events().begin(), events().end(), name));
}

void EngineAnalytics::clearForTests() { events().clear(); }

}  // namespace tb
