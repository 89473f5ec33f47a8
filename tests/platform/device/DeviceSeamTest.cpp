// The device seams: what tests and the command line make the device report.
#include "platform/core/Engine.hpp"
#include "platform/device/Application.hpp"

#include <gtest/gtest.h>

using namespace tb;

namespace {
struct DeviceSeam : ::testing::Test {
    Engine engine;  // what the device reports belongs to the running engine
};
}  // namespace

TEST_F(DeviceSeam, ModelMemoryAndNetworkReportWhatWasSetThenTheMachineAgain) {
    // Read before anything is overridden, so the values after reset() can be compared on whatever
    // machine runs the test.
    const std::string machine = DeviceInfo::deviceModel();
    const int machineMb = DeviceInfo::systemMemorySize();
    EXPECT_FALSE(machine.empty());
    EXPECT_GT(machineMb, 0);
    DeviceInfo::setDeviceModel("Lumen X2");
    DeviceInfo::setSystemMemorySize(599);
    DeviceInfo::setInternetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(DeviceInfo::deviceModel(), "Lumen X2");
    EXPECT_EQ(DeviceInfo::systemMemorySize(), 599);
    EXPECT_EQ(DeviceInfo::internetReachability(), NetworkReachability::NotReachable);
    DeviceInfo::setSystemMemorySize(0);  // a device may report nothing
    EXPECT_EQ(DeviceInfo::systemMemorySize(), 0);
    DeviceInfo::reset();
    EXPECT_EQ(DeviceInfo::deviceModel(), machine);
    EXPECT_EQ(DeviceInfo::systemMemorySize(), machineMb);
    // Compared with a fixed value, unlike the other two, which are compared with what was read at
    // the start.
    EXPECT_EQ(DeviceInfo::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(DeviceSeam, TheBridgeAnswersTheApiLevelOrFails) {
    EXPECT_EQ(AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"), AndroidBridge::kDesktopApiLevel);
    EXPECT_THROW(AndroidBridge::readStaticInt("android.os.Build$VERSION", "RELEASE_CODE"), BridgeError);
    AndroidBridge::setApiLevel(27);
    EXPECT_EQ(AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"), 27);
    // Without an API level even the known field fails. readStaticInt throws then, while
    // GetStaticInt hands back the fallback it was given.
    AndroidBridge::setApiLevel(std::nullopt);
    EXPECT_THROW(AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"), BridgeError);
    EXPECT_EQ(AndroidBridge::GetStaticInt("android.os.Build$VERSION", "SDK_INT", -1), -1);
    // The reader answers although the API level is still unset, so it takes precedence over it.
    // Its return type is int, deduced from the 30, as a throw has no part in the deduction.
    AndroidBridge::setReader([](const std::string& c, const std::string& f) {
        if (c == "android.os.Build$VERSION" && f == "SDK_INT") return 30;
        throw BridgeError("no such field");
    });
    EXPECT_EQ(AndroidBridge::readStaticInt("android.os.Build$VERSION", "SDK_INT"), 30);
}

TEST(OpenUrl, OnlyHttpAndHttpsLinksOpenAndNeverThroughAShell) {
    Engine engine;  // whose URL opener it is
    std::vector<std::string> opened;
    Application::setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    // Covers other schemes, a space, a line break, an empty string and a scheme with nothing after
    // it.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/a b",
                            "http://x\n; rm -rf /", "market://details?id=x", "", "https://"})
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    EXPECT_TRUE(Application::OpenURL("https://sister-games.example/store/apps/details?id=a.b"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(Application::OpenURL("HTTP://sister-games.example/"));
    // Two calls for two accepted links, so none of the rejected ones reached the opener.
    EXPECT_EQ(opened.size(), 2u);
}
