#pragma once
// The application and the device it runs on.
#include "platform/core/PerEngine.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tb {

struct Application {
    static void Quit();
    // Only http and https links are opened, and never through a shell. Returns false otherwise.
    static bool OpenURL(const std::string& url);
    static bool isSafeUrl(const std::string& url);
    // The host opens links (desktop: xdg-open with the URL as its only argument).
    static void setUrlOpener(std::function<void(const std::string&)> opener);
    static inline PerEngine<int> targetFrameRate{-1};
    static const int kSleepNeverTimeout = -1;
    static inline PerEngine<int> sleepTimeout{-2};
    static inline PerEngine<std::string> platform{"Linux"};  // "Linux" on the desktop, "Android" on phones
};

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

// What the device reports. Each value has a seam that tests and the command line set
// (--device-model, --device-memory, --offline); unset, the desktop reports itself.
struct DeviceInfo {
    static std::string deviceModel();
    static int systemMemorySize();  // MB
    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability r);
    static void setDeviceModel(std::string model);   // empty: the machine's own
    static void setSystemMemorySize(int megabytes);  // negative: the machine's own
    // Back to what the machine reports, network reachable.
    static void reset();
};

struct BridgeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bridge to the Android runtime: reads a static integer field of a platform class. The
// desktop has no Android runtime; it answers "android.os.Build$VERSION" "SDK_INT" with a stand-in
// API level (--android-api, default kDesktopApiLevel) and every other field with a failure.
struct AndroidBridge {
    static constexpr int kDesktopApiLevel = 34;
    // Throws BridgeError when the field cannot be read.
    static int readStaticInt(const std::string& className, const std::string& field);
    // The same, with a fallback in place of the failure.
    static int GetStaticInt(const std::string& className, const std::string& field, int fallback);
    // Tests and hosts: the reader to use (nullptr: the desktop stand-in). A reader throws
    // BridgeError for a field it cannot read.
    static void setReader(std::function<int(const std::string&, const std::string&)> reader);
    // The stand-in's API level; nullopt makes every read fail.
    static void setApiLevel(std::optional<int> level);
    static void reset();
};

}  // namespace tb
