/*
 * Answers questions about the device and passes links and quit requests to the host. Values set by
 * a host or test are kept in PerEngine globals and win over what the machine reports. An empty
 * model and a negative memory size mark values that are not set, and reset() puts those marks
 * back.
 */
#include "platform/device/Application.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PerEngine.hpp"

#include <sys/utsname.h>
#include <fstream>
#include <sstream>

namespace tb {

namespace {
PerEngine<std::function<void(const std::string&)>> g_opener;
// Written by tests and the command line before the game runs, read on the main thread.
PerEngine<NetworkReachability> g_reach{NetworkReachability::ReachableViaLocalAreaNetwork};
PerEngine<std::string> g_model;
PerEngine<int> g_memory{-1};
PerEngine<std::function<int(const std::string&, const std::string&)>> g_bridge;
PerEngine<std::optional<int>> g_apiLevel{AndroidBridge::kDesktopApiLevel};
}  // namespace

void Application::Quit() {
    log("Application.Quit");
    // With no current engine the call is only logged.
    if (Engine* e = Engine::current()) e->requestQuit();
}

bool Application::isSafeUrl(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::string s(p);
        if (url.size() <= s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower((unsigned char)url[i]) != s[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

bool Application::OpenURL(const std::string& url) {
    if (!isSafeUrl(url)) {
        logf("OpenURL refused (only http and https links open): {}", url);
        return false;
    }
    logf("OpenURL: {}", url);
    // Without an opener the link is only logged, and the result is still true: it reports that the
    // URL was accepted, not that it was opened.
    if (g_opener) g_opener(url);
    return true;
}

void Application::setUrlOpener(std::function<void(const std::string&)> opener) { g_opener = std::move(opener); }

std::string DeviceInfo::deviceModel() {
    if (!g_model.get().empty()) return g_model;
    // Gives the system name and machine type, such as "Linux x86_64".
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.machine;
    return "Desktop";
}

int DeviceInfo::systemMemorySize() {
    if (g_memory >= 0) return g_memory;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    // Lines read like "MemTotal: 16384000 kB". Key and number are extracted, the unit is skipped
    // with the rest of the line, and 16384000 / 1024 gives 16000 MB. A missing file or a failed
    // read ends the loop and leads to the 4096 fallback.
    while (in >> key >> kb) {
        if (key == "MemTotal:") return int(kb / 1024);
        in.ignore(256, '\n');
    }
    return 4096;
}

NetworkReachability DeviceInfo::internetReachability() { return g_reach; }
void DeviceInfo::setInternetReachability(NetworkReachability r) { g_reach = r; }
void DeviceInfo::setDeviceModel(std::string model) { g_model = std::move(model); }
void DeviceInfo::setSystemMemorySize(int megabytes) { g_memory = megabytes; }
void DeviceInfo::reset() {
    g_reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    g_model.get().clear();
    g_memory = -1;
}

int AndroidBridge::readStaticInt(const std::string& cls, const std::string& field) {
    if (g_bridge) return g_bridge(cls, field);
    if (cls == "android.os.Build$VERSION" && field == "SDK_INT" && g_apiLevel) return *g_apiLevel.get();
    throw BridgeError("no Android runtime field " + cls + "." + field);
}
int AndroidBridge::GetStaticInt(const std::string& cls, const std::string& field, int fallback) {
    try {
        return readStaticInt(cls, field);
    } catch (const BridgeError&) {
        return fallback;
    }
}
void AndroidBridge::setReader(std::function<int(const std::string&, const std::string&)> r) { g_bridge = std::move(r); }
void AndroidBridge::setApiLevel(std::optional<int> level) { g_apiLevel = level; }
void AndroidBridge::reset() {
    g_bridge = nullptr;
    g_apiLevel = kDesktopApiLevel;
}

}  // namespace tb
