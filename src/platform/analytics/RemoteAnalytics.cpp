/*
 * Simulates a dependency check on a background thread and, once collection is on, counts events
 * and queues them as JSON lines. The expected order is check, DefaultInstance(),
 * SetAnalyticsCollectionEnabled(true), then LogEvent(). The mutex guards the check's settings and
 * its thread, while the two flags are atomic so the check's callback can set them without locking.
 */
#include "platform/analytics/RemoteAnalytics.hpp"

#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/analytics/JsonLinesWriter.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Services.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>

namespace tb {

std::string toString(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enum, such as 8 cast to it.
    return "Unknown";
}

namespace {
struct State {
    std::mutex mutex;
    DependencyStatus result = DependencyStatus::Available;
    double delay = 0.05;
    std::thread check;
    std::atomic<bool> app{false};
    std::atomic<bool> collecting{false};
    std::map<std::string, int> logged;  // main thread
    // Destroying a std::thread that is still joinable terminates the program, so exit waits for
    // the check and its callback.
    ~State() {
        if (check.joinable()) check.join();
    }
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void RemoteAnalytics::setDependencyResult(DependencyStatus status) {
    std::lock_guard lock(state().mutex);
    state().result = status;
}
void RemoteAnalytics::setCheckDelay(double seconds) {
    std::lock_guard lock(state().mutex);
    state().delay = seconds;
}

void RemoteAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The join is needed even after the earlier check has ended, since assigning over a joinable
    // std::thread terminates the program.
    if (s.check.joinable()) s.check.join();  // one check at a time; the last finished long ago
    // A build without the remote analytics finds its dependencies missing, so nothing is collected.
    const DependencyStatus result = Services::builtIn() ? s.result : DependencyStatus::UnavailableMissing;
    const double delay = s.delay;
    // Result and delay are captured by value, so later setter calls affect only the next check and
    // the thread itself needs no lock. `done` must not call anything that takes the mutex: a
    // waiter joins while holding it, and both would wait forever.
    s.check = std::thread([result, delay, done = std::move(done)] {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        if (done) done(result);
    });
}

void RemoteAnalytics::waitForCheck() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.check.joinable()) s.check.join();
}

void RemoteAnalytics::DefaultInstance() { state().app = true; }
bool RemoteAnalytics::hasDefaultInstance() { return state().app; }
// Enabling before DefaultInstance() stores false, and making the instance later does not turn
// collection on; it has to be enabled again.
void RemoteAnalytics::SetAnalyticsCollectionEnabled(bool enabled) { state().collecting = enabled && state().app; }
bool RemoteAnalytics::collectionEnabled() { return state().collecting; }

void RemoteAnalytics::LogEvent(const std::string& name) {
    if (!state().collecting || !Services::builtIn()) return;
    // Counted before the writing switch is looked at, so loggedCount() includes events that reach
    // no file.
    ++state().logged[name];
    nlohmann::json line;
    line["event"] = name;
    line["time"] = analyticsTimestampMs();
    if (EngineAnalytics::writingFiles()) JsonLinesWriter::shared().append(Paths::dataDir() / kFile, line.dump());
}

int RemoteAnalytics::loggedCount(const std::string& name) {
    // find() rather than [], so asking about an unknown name adds no entry.
    auto it = state().logged.find(name);
    return it == state().logged.end() ? 0 : it->second;
}

void RemoteAnalytics::resetForTests() {
    // Comes before the lock because waitForCheck() takes the same non-recursive mutex, and before
    // the resets so that a late callback cannot set the flags again.
    waitForCheck();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.result = DependencyStatus::Available;
    s.delay = 0.05;
    s.app = false;
    s.collecting = false;
    s.logged.clear();
}

}  // namespace tb
