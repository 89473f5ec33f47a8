// Save folders that are not what the game left there: links into synced folders, FIFOs,
// devices, folders and huge files under the store's name.
#include "platform/prefs/PrefStore.hpp"

#include "platform/core/Log.hpp"
#include "support/PrefTestDir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace tb {
namespace {

namespace fs = std::filesystem;
using test::PrefDirTest;

// The parameter is true for a link with a relative target and false for an absolute one.
class PrefStoreLinked : public PrefDirTest, public ::testing::WithParamInterface<bool> {};

// Saving must replace the file the link points to and leave the link itself alone. Replacing the
// link with a plain file would cut the game off from the synced folder without any error.
TEST_P(PrefStoreLinked, ALinkedStoreIsWrittenThroughTheLinkBesideItsTarget) {
    const bool relative = GetParam();
    fs::create_directories(file("synced"));
    const fs::path target = file("synced") / "townbus-prefs.json";
    write(target, R"({"format": 1, "values": {"CASH_TOTAL": {"int": 300}}})");
    // A relative target is resolved from the folder that holds the link, so both forms lead to the
    // same file.
    fs::create_symlink(relative ? fs::path("synced/townbus-prefs.json") : target, file("prefs.json"));

    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_EQ(s.GetInt("CASH_TOTAL"), 300) << "read through the link";
    s.SetInt("CASH_TOTAL", 400);
    s.flush();
    // The second flush is needed for the backup check: the backup then holds 400 while the live
    // store holds 500.
    s.SetInt("CASH_TOTAL", 500);
    s.flush();

    ASSERT_TRUE(fs::is_symlink(file("prefs.json"))) << "the link stays a link";
    // The text stored in the link must be unchanged too, so a relative link has not been turned
    // into an absolute one.
    EXPECT_EQ(fs::read_symlink(file("prefs.json")), relative ? fs::path("synced/townbus-prefs.json") : target);
    PrefStore again;
    ASSERT_TRUE(again.open(dir));
    EXPECT_EQ(again.GetInt("CASH_TOTAL"), 500);
    EXPECT_NE(read(target).find("500"), std::string::npos) << "the target holds the new store";
    // No temporary file may stay behind, neither in the target's folder nor beside the link.
    EXPECT_TRUE(temporaries(target.parent_path()).empty());
    EXPECT_TRUE(temporaries().empty());
    // The last good copy is a copy, not a second link to the live file.
    ASSERT_TRUE(fs::exists(file("prefs.json.bak")));
    EXPECT_FALSE(fs::is_symlink(file("prefs.json.bak")));
    EXPECT_NE(read(file("prefs.json.bak")).find("400"), std::string::npos);
}

// The link exists but its file does not. Opening counts this as a fresh store, and the first flush
// creates the file at the far end of the link.
TEST_F(PrefDirTest, ADanglingLinkGetsItsTargetMade) {
    fs::create_directories(file("synced"));
    fs::create_symlink(file("synced") / "new.json", file("prefs.json"));
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    s.SetInt("CASH_TOTAL", 100);
    s.flush();
    EXPECT_TRUE(fs::is_symlink(file("prefs.json")));
    EXPECT_NE(read(file("synced") / "new.json").find("100"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, PrefStoreLinked, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Relative" : "Absolute"; });

struct OddFile {
    const char* what;
    // Puts the odd thing at the path where the store expects prefs.json.
    std::function<void(const fs::path& prefs)> make;
    const char* reason;  // part of the log line
};

const OddFile kOdd[] = {
    {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "it is a FIFO, not a file"},
    {"link to dev zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     "it is a character device, not a file"},
    {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "it is a folder, not a file"},
    {"huge file",
     [](const fs::path& p) {
         // The text is well-formed JSON with a string of 9 << 20 = 9437184 bytes, so size is the
         // only ground for refusing it.
         std::ofstream out(p, std::ios::binary);
         out << R"({"format": 1, "values": {"CASH_TOTAL": {"string": ")" << std::string(9 << 20, 'x') << R"("}}})";
     },
     "bytes allowed"},
};

class PrefStoreOdd : public PrefDirTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(PrefStoreOdd, IsKeptAsideWithALogLineAndTheGameStartsAtOnce) {
    const fs::path prefs = file("prefs.json");
    GetParam().make(prefs);
    Log::clear();
    PrefStore s;
    // Opening a FIFO for reading can block until a writer appears. Running open() on another
    // thread lets the test notice that and fail.
    auto opened = std::async(std::launch::async, [&] { return s.open(dir); });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let a reader stuck on the FIFO go, so the failure is reported rather than hung.
        int fd = ::open(prefs.c_str(), O_WRONLY | O_NONBLOCK);
        // The non-blocking open succeeds only if a reader holds the FIFO; closing it again gives
        // that reader an end of file. Otherwise fd is negative and there is nothing to close.
        if (fd >= 0) ::close(fd);
        opened.wait();
        FAIL() << "opening the store waited on " << GetParam().what;
    }
    ASSERT_TRUE(opened.get());
    EXPECT_TRUE(Log::contains(GetParam().reason));
    // Exactly one thing is set aside, and the log must name it so the player can find it.
    auto aside = corruptFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(Log::contains(aside[0].string()));

    s.SetInt("CASH_TOTAL", 100);
    s.flush();
    // symlink_status does not follow links, so a link still standing in place of the store would
    // fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefs))) << "a plain store took its place";
    PrefStore again;
    ASSERT_TRUE(again.open(dir));
    EXPECT_EQ(again.GetInt("CASH_TOTAL"), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreOdd, ::testing::ValuesIn(kOdd), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores, so "huge file" becomes
    // "huge_file". The cast matters because isalnum is undefined for negative char values.
    for (char c : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

}  // namespace
}  // namespace tb
