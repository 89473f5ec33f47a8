#pragma once
// The remote analytics SDK, kept offline: events go as JSON lines with a time stamp to
// <data-dir>/remote_analytics.jsonl. Before anything is collected the game asks the SDK to check
// its dependencies; the check completes on a thread of its own after a short while.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tb {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};
std::string toString(DependencyStatus s);

class RemoteAnalytics {
public:
    static constexpr const char* kFile = "remote_analytics.jsonl";

    // What the next dependency check reports, and how long it takes (tests and the command line).
    static void setDependencyResult(DependencyStatus status);
    static void setCheckDelay(double seconds);

    // Runs the check on the SDK's own thread and calls `done` there.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Waits for a check in progress (tests, and at exit).
    static void waitForCheck();

    // The default application instance; made on first use. Safe from any thread.
    static void DefaultInstance();
    static bool hasDefaultInstance();
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool collectionEnabled();
    // Logs an event without parameters; dropped unless collection is enabled.
    static void LogEvent(const std::string& name);
    static int loggedCount(const std::string& name);

    static void resetForTests();
};

}  // namespace tb
