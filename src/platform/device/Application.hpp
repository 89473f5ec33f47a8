#pragma once
// The application and the device it runs on.
#include <functional>
#include <string>

namespace tb {

struct Application {
    static void Quit();
    // Only http and https links are opened, and never through a shell. Returns false otherwise.
    static bool OpenURL(const std::string& url);
    static bool isSafeUrl(const std::string& url);
    // The host opens links (desktop: xdg-open with the URL as its only argument).
    static void setUrlOpener(std::function<void(const std::string&)> opener);
    static int targetFrameRate;
    static const int kSleepNeverTimeout = -1;
    static int sleepTimeout;
    static std::string platform;  // "Linux" on the desktop, "Android" on phones
};

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

struct DeviceInfo {
    static std::string deviceModel();
    static int systemMemorySize();  // MB
    static NetworkReachability internetReachability();
    static void setInternetReachability(NetworkReachability r);
};

// The bridge to the Android runtime: reads a static integer field of a platform class. Other
// hosts answer with the fallback.
struct AndroidBridge {
    static int GetStaticInt(const std::string& className, const std::string& field, int fallback);
    static void setReader(std::function<int(const std::string&, const std::string&, int)> reader);
};

}  // namespace tb
