/*
 * Checks the preference store from its values in memory, through flushing and saving on a writer
 * thread, to recovery from damaged files. The disk tests share one pattern: one store writes into
 * the fixture's folder, and a second one opened on the same folder shows what really reached the
 * disk. A backup beside prefs.json holds the flush before the newest, so tests that need it flush
 * twice before they damage or remove the main file. The log and the save state of DataFolder are
 * shared between stores, so tests clear them before the step whose reports they check.
 */
#include "platform/prefs/PrefStore.hpp"

#include "platform/core/DataFolder.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefFile.hpp"
#include "support/PrefTestDir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <set>

namespace tb {
namespace {

namespace fs = std::filesystem;
using test::PrefDirTest;

// Compares floats by their bits, because == treats -0.0 and 0.0 as equal and a NaN as different
// from itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Returns 0 when the file cannot be examined. Putting a new file in place of the old one changes
// the number, which lets a test tell a rewrite from an untouched file.
ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// ---- values in memory ----------------------------------------------------------------------

TEST(PrefStoreValues, AbsentKeysReadAsTheDefault) {
    // This store is never opened, so it works purely in memory.
    PrefStore s;
    EXPECT_EQ(s.GetInt("missing"), 0);
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    EXPECT_EQ(bits(s.GetFloat("missing")), bits(0.0f));
    EXPECT_EQ(s.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(s.GetString("missing"), "");
    EXPECT_EQ(s.GetString("missing", "x"), "x");
    EXPECT_FALSE(s.HasKey("missing"));
    EXPECT_FALSE(s.dirty());  // reading never makes work for the flush
}

// The type is part of the stored value. A read with another type counts as absent and gives the
// caller's default, with no conversion.
TEST(PrefStoreValues, AKeyHoldsOneValueAndAnotherTypeReplacesIt) {
    PrefStore s;
    s.SetInt("k", 42);
    EXPECT_EQ(s.GetInt("k", -1), 42);
    EXPECT_EQ(s.GetFloat("k", 2.5f), 2.5f);  // wrong type: the default, not 42.0
    EXPECT_EQ(s.GetString("k", "def"), "def");

    s.SetString("k", "text");
    EXPECT_EQ(s.GetString("k"), "text");
    EXPECT_EQ(s.GetInt("k", -1), -1);  // the int is gone
    EXPECT_TRUE(s.HasKey("k"));

    s.SetFloat("k", 0.25f);
    EXPECT_EQ(s.GetFloat("k"), 0.25f);
    EXPECT_EQ(s.GetString("k", "def"), "def");
    EXPECT_EQ(s.GetInt("k", -1), -1);
}

TEST(PrefStoreValues, KeysAreCaseSensitive) {
    PrefStore s;
    // The key has three r's in "Currrent" and the next check has two. Keys must match byte for
    // byte, with no folding of case and no correction of spelling.
    s.SetInt("STR_CurrrentGun", 3);
    EXPECT_FALSE(s.HasKey("STR_CurrentGun"));
    EXPECT_FALSE(s.HasKey("str_currrentgun"));
    EXPECT_EQ(s.GetInt("STR_CurrrentGun"), 3);
}

TEST(PrefStoreValues, DeleteKeyRemovesOnlyThatKeyAndDeleteAllEverything) {
    PrefStore s;
    s.SetInt("a", 1);
    s.SetString("b", "2");
    s.SetFloat("c", 3.0f);
    s.DeleteKey("b");
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_EQ(s.GetString("b", "gone"), "gone");
    EXPECT_TRUE(s.HasKey("a"));
    EXPECT_TRUE(s.HasKey("c"));
    s.DeleteKey("never-there");  // harmless
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_FALSE(s.HasKey("c"));
}

// Each case prepares a store, brings it to a clean state, makes one change and checks whether that
// change asks for a write.
TEST(PrefStoreValues, OnlyRealChangesMakeTheStoreDirty) {
    struct Case {
        const char* what;
        void (*before)(PrefStore&);
        void (*change)(PrefStore&);
        // What dirty() must say after change, not after before.
        bool dirty;
    };
    // The float cases rule out a plain == in the store: 0.0 == -0.0 would hide a real change, and
    // NaN != NaN would make the same value look new each time. Int 1 over float 1 differs in type
    // alone and still counts.
    const Case cases[] = {
        {"same int", [](PrefStore& s) { s.SetInt("k", 5); }, [](PrefStore& s) { s.SetInt("k", 5); }, false},
        {"other int", [](PrefStore& s) { s.SetInt("k", 5); }, [](PrefStore& s) { s.SetInt("k", 6); }, true},
        {"same string", [](PrefStore& s) { s.SetString("k", "a"); }, [](PrefStore& s) { s.SetString("k", "a"); },
         false},
        {"-0.0 over 0.0", [](PrefStore& s) { s.SetFloat("k", 0.0f); }, [](PrefStore& s) { s.SetFloat("k", -0.0f); },
         true},
        {"same NaN", [](PrefStore& s) { s.SetFloat("k", NAN); }, [](PrefStore& s) { s.SetFloat("k", NAN); }, false},
        {"int 1 over float 1", [](PrefStore& s) { s.SetFloat("k", 1.0f); }, [](PrefStore& s) { s.SetInt("k", 1); },
         true},
        {"delete absent key", [](PrefStore&) {}, [](PrefStore& s) { s.DeleteKey("k"); }, false},
        {"delete present key", [](PrefStore& s) { s.SetInt("k", 1); }, [](PrefStore& s) { s.DeleteKey("k"); }, true},
        {"delete all of nothing", [](PrefStore&) {}, [](PrefStore& s) { s.DeleteAll(); }, false},
        {"delete all", [](PrefStore& s) { s.SetInt("k", 1); }, [](PrefStore& s) { s.DeleteAll(); }, true},
    };
    for (const auto& c : cases) {
        PrefStore s;
        c.before(s);
        s.flush();  // never opened: just forgets the changes were pending
        ASSERT_FALSE(s.dirty()) << c.what;
        c.change(s);
        EXPECT_EQ(s.dirty(), c.dirty) << c.what;
    }
}

// current() falls back to a built-in store when none is set. The fallback keeps its values while
// another store is current.
TEST(PrefStoreValues, CurrentIsAnInMemoryStoreUntilOneIsSet) {
    // Starts from the fallback, whatever an earlier test may have set.
    PrefStore::setCurrent(nullptr);
    PrefStore::current().SetInt("current-test", 1);
    EXPECT_EQ(PrefStore::current().GetInt("current-test"), 1);
    {
        PrefStore mine;
        PrefStore::setCurrent(&mine);
        EXPECT_EQ(&PrefStore::current(), &mine);
        EXPECT_FALSE(PrefStore::current().HasKey("current-test"));
        PrefStore::setCurrent(nullptr);
        EXPECT_NE(&PrefStore::current(), &mine);
        // Set again just before the scope ends, so that mine is destroyed while it is the current
        // store. Its destruction must bring the fallback back.
        PrefStore::setCurrent(&mine);
    }
    // A destroyed store is never reached through current().
    EXPECT_EQ(PrefStore::current().GetInt("current-test"), 1);
    // The fallback outlives this test, so the key is removed for the tests that follow.
    PrefStore::current().DeleteKey("current-test");
}

// ---- on disk ---------------------------------------------------------------------------------

using PrefStoreDisk = PrefDirTest;

TEST_F(PrefStoreDisk, ValuesPersistAcrossInstancesOnlyOnceFlushed) {
    PrefStore a;
    ASSERT_TRUE(a.open(dir));
    a.SetInt("CASH_TOTAL", 100);
    a.SetFloat("MasterVolume", 0.8f);
    a.SetString("Hand", "Yes");
    {
        // Opened while the first store still holds unsaved changes, so it shows the disk and not
        // the other store's memory.
        PrefStore early;
        ASSERT_TRUE(early.open(dir));
        EXPECT_FALSE(early.HasKey("CASH_TOTAL")) << "nothing reaches the disk before a flush";
    }
    a.flush();
    EXPECT_FALSE(a.dirty());

    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    EXPECT_EQ(b.GetInt("CASH_TOTAL"), 100);
    EXPECT_EQ(b.GetFloat("MasterVolume"), 0.8f);
    EXPECT_EQ(b.GetString("Hand"), "Yes");
    // Loading values is not a change; a store just read from a good file has nothing to write.
    EXPECT_FALSE(b.dirty());

    // Deletion is a change that must reach the disk too.
    a.DeleteKey("Hand");
    a.flush();
    PrefStore c;
    ASSERT_TRUE(c.open(dir));
    EXPECT_FALSE(c.HasKey("Hand"));
    EXPECT_EQ(c.GetInt("CASH_TOTAL"), 100);

    // Emptying the store writes a file with no values. The next open must accept that file and not
    // treat it as broken.
    a.DeleteAll();
    a.flush();
    PrefStore d;
    ASSERT_TRUE(d.open(dir));
    EXPECT_FALSE(d.HasKey("CASH_TOTAL"));
    EXPECT_FALSE(d.HasKey("MasterVolume"));
    EXPECT_TRUE(corruptFiles().empty()) << "an emptied store is still a well-formed file";
}

// Each value is written by one store and read by another. The lists hold the limits of each type
// and the values that a text format easily loses or alters.
TEST_F(PrefStoreDisk, ExactValuesRoundTrip) {
    // 1e-45f rounds to the smallest subnormal, and 16777216 is 2^24, the point after which a float
    // can no longer hold every integer. JSON has no numbers for infinity and NaN, so these need a
    // form of their own in the file.
    const float floats[] = {
        0.1f,
        1e-45f,
        -1e-45f,
        3.4028235e38f,
        -3.4028235e38f,
        -0.0f,
        0.0f,
        1.0f,
        1.0f / 3.0f,
        3.14159265f,
        16777216.0f,
        123456.789f,
        1e10f,
        3e-39f /* subnormal */,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::epsilon(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        std::bit_cast<float>(0x7fa00001u) /* NaN with a payload */,
        std::bit_cast<float>(0x7f800001u) /* signalling NaN */,
    };
    const int ints[] = {INT_MIN, INT_MAX, 0, -1, 1, 100};
    // The text with the NUL gives its length, 10, because a plain literal would end at the NUL.
    // Others hold quotes, line breaks, control characters and a string that itself looks like
    // JSON.
    const std::string strings[] = {
        "",
        "Yes",
        "say \"hi\"",
        "line one\nline two\r\n",
        "back\\slash",
        "tab\there",
        std::string("nul\0inside", 10),
        "\x01\x1f control",
        "caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x9a\x8c",
        "{\"values\": 1}",
        std::string(5000, 'x'),
    };

    PrefStore a;
    ASSERT_TRUE(a.open(dir));
    for (size_t i = 0; i < std::size(floats); ++i) a.SetFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i) a.SetInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i) a.SetString("s" + std::to_string(i), strings[i]);
    a.SetString("key with \"quotes\"\nand a newline", "v");
    // An empty key is a key like any other.
    a.SetInt("", 9);
    a.flush();

    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    for (size_t i = 0; i < std::size(floats); ++i) {
        const std::string key = "f" + std::to_string(i);
        ASSERT_TRUE(b.HasKey(key));
        // The default of 99 differs from all the listed values, so a value that was lost or came
        // back as another type cannot pass as a stored 0.0.
        EXPECT_EQ(bits(b.GetFloat(key, 99.0f)), bits(floats[i])) << key << " written as " << floats[i];
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(b.GetInt("i" + std::to_string(i), 12345), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(b.GetString("s" + std::to_string(i), "?"), strings[i]) << "s" << i;
    EXPECT_EQ(b.GetString("key with \"quotes\"\nand a newline"), "v");
    EXPECT_EQ(b.GetInt(""), 9);
}

// The shortest-decimal path rounds twice on the way back (decimal -> double -> float); make sure
// no float comes back as its neighbour, over many random bit patterns and every power of two.
TEST(PrefFileFloats, RandomBitPatternsComeBackBitIdentical) {
    // A fixed seed gives the same floats on each run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    prefs::Values values;
    std::vector<float> written;
    // Exponents -149 to 127 give 277 powers of two, from the smallest subnormal to the largest
    // power a float can hold.
    for (int e = -149; e <= 127; ++e) written.push_back(std::ldexp(1.0f, e));
    // Any 32-bit pattern may come up, including infinities and NaNs with payloads, so these pass
    // through the encoding too.
    for (int i = 0; i < 100000; ++i) written.push_back(std::bit_cast<float>(std::uint32_t(rng())));
    for (size_t i = 0; i < written.size(); ++i) values.emplace(std::to_string(i), written[i]);

    auto d = prefs::decode(prefs::encode(values));
    ASSERT_TRUE(d.readable) << d.reason;
    ASSERT_TRUE(d.badEntries.empty());
    // Each float has its index as its key. Equal sizes, 100277 on both sides, show that none was
    // dropped on the way.
    ASSERT_EQ(d.values.size(), written.size());
    int wrong = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        const auto& v = d.values.at(std::to_string(i));
        ASSERT_TRUE(std::holds_alternative<float>(v));
        // The count goes up only on a mismatch, because && stops before it otherwise. The first
        // five are printed and the rest only counted, which keeps a broad failure readable.
        if (bits(std::get<float>(v)) != bits(written[i]) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << written[i] << " came back as " << std::get<float>(v);
    }
    EXPECT_EQ(wrong, 0);
}

// Pins the format from the reading side with a file the store did not write itself, so a change to
// the writer and the reader together cannot slip through.
TEST_F(PrefStoreDisk, ReadsTheDocumentedLayoutWrittenByHand) {
    // What older builds and people editing the file write; it must keep reading the same.
    write(file("prefs.json"), R"({
  "format": 1,
  "values": {
    "CASH_TOTAL": {"int": -250},
    "MasterVolume": {"float": 0.5},
    "Whole": {"float": 2},
    "Big": {"float": 1e39},
    "Hand": {"string": "Yes"},
    "Inf": {"float": "-inf"},
    "NaN": {"float": "nan", "bits": "ffc00001"}
  },
  "comment": "unknown top-level members are ignored"
})");
    Log::clear();
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_EQ(s.GetInt("CASH_TOTAL"), -250);
    EXPECT_EQ(s.GetFloat("MasterVolume"), 0.5f);
    // The file has 2 without a decimal point; a whole number is still a valid float entry.
    EXPECT_EQ(s.GetFloat("Whole"), 2.0f);
    // 1e39 is above the largest float, about 3.4e38, and reads as infinity instead of being
    // refused as a bad entry.
    EXPECT_EQ(s.GetFloat("Big"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.GetString("Hand"), "Yes");
    EXPECT_EQ(s.GetFloat("Inf"), -std::numeric_limits<float>::infinity());
    // The "bits" member restores the exact NaN, here with its sign and payload, which the word
    // "nan" alone cannot carry.
    EXPECT_EQ(bits(s.GetFloat("NaN")), 0xffc00001u);
    // A file that differs only in layout or has an extra member is not damaged, so nothing is set
    // aside, logged or queued for rewriting.
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(corruptFiles().empty());
    EXPECT_FALSE(Log::contains("prefs:"));
}

TEST_F(PrefStoreDisk, TheFileHasOneReadableLinePerKey) {
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    s.SetInt("CASH_TOTAL", 100);
    s.SetString("Hand", "Yes");
    s.SetFloat("MasterVolume", 0.1f);
    s.SetFloat("Whole", 2.0f);
    s.flush();
    // The match is exact down to the spacing and the final newline. The float 0.1f must appear as
    // 0.1 and not with the long digits of its double value, and 2.0 keeps its decimal point.
    EXPECT_EQ(read(file("prefs.json")), R"({
  "format": 1,
  "values": {
    "CASH_TOTAL": {"int": 100},
    "Hand": {"string": "Yes"},
    "MasterVolume": {"float": 0.1},
    "Whole": {"float": 2.0}
  }
}
)");
}

// The file's inode shows whether a flush wrote: the store replaces the file when it saves, so the
// same number means it was left alone.
TEST_F(PrefStoreDisk, FlushWritesOnlyWhenSomethingChanged) {
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    s.flush();
    EXPECT_FALSE(fs::exists(file("prefs.json"))) << "a clean fresh store writes nothing";
    s.SetInt("a", 1);
    s.flush();
    const ino_t first = inode(file("prefs.json"));
    // Zero would mean there is no file, and the comparisons that follow would prove nothing.
    ASSERT_NE(first, 0u);
    s.flush();
    // Setting the value already held is no change, so the flush after it must not write either.
    s.SetInt("a", 1);
    s.flush();
    EXPECT_EQ(inode(file("prefs.json")), first) << "an unchanged store was rewritten";
    s.SetInt("a", 2);
    s.flush();
    EXPECT_NE(inode(file("prefs.json")), first);
    EXPECT_TRUE(temporaries().empty());
}

// After flushes of 1, 2 and 3 the live file holds 3 and the backup 2; the 1 is gone, as only one
// older state is kept.
TEST_F(PrefStoreDisk, TheBackupHoldsThePreviousFlush) {
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    s.SetInt("n", 1);
    s.flush();
    s.SetInt("n", 2);
    s.flush();
    s.SetInt("n", 3);
    s.flush();
    const fs::path other = dir / "other";
    fs::create_directory(other);
    // A store reads prefs.json from its folder, so the backup is copied under that name into a
    // folder of its own to be opened like any other.
    fs::copy_file(file("prefs.json.bak"), other / "prefs.json");
    PrefStore bak;
    ASSERT_TRUE(bak.open(other));
    EXPECT_EQ(bak.GetInt("n"), 2);
    PrefStore main;
    ASSERT_TRUE(main.open(dir));
    EXPECT_EQ(main.GetInt("n"), 3);
}

TEST_F(PrefStoreDisk, AMissingFolderIsCreated) {
    // Two levels are missing, so the parent has to be made as well, and already by open() rather
    // than by the first flush.
    const fs::path nested = dir / "xdg" / "townbus";
    PrefStore s;
    ASSERT_TRUE(s.open(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    s.SetInt("a", 1);
    s.flush();
    EXPECT_TRUE(fs::exists(nested / "prefs.json"));
}

TEST_F(PrefStoreDisk, AFolderThatCannotBeMadeKeepsTheStoreWorkingAndSaysProgressIsNotSaved) {
    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever the permissions are.
    write(file("plainfile"), "x");
    Log::clear();
    DataFolder::clearSaveState();
    PrefStore s;
    // Open reports the failure, but the store remembers the folder. That is what lets a later
    // flush succeed without another open().
    EXPECT_FALSE(s.open(file("plainfile") / "townbus"));
    EXPECT_TRUE(Log::contains("cannot create the data folder"));
    EXPECT_TRUE(DataFolder::saveState().failing);
    s.SetInt("a", 5);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.GetInt("a"), 5);
    EXPECT_TRUE(s.unsaved()) << "nothing is forgotten: the next save tries the folder again";
    const auto state = DataFolder::saveState();
    EXPECT_TRUE(state.failing);
    EXPECT_EQ(state.folder, file("plainfile") / "townbus");
    // This is the system's text for the error ENOTDIR, passed on unchanged.
    EXPECT_EQ(state.reason, "Not a directory");
    // Once the folder can be made, the values reach it.
    fs::remove(file("plainfile"));
    // No value was set since the failure. The flush has work to do because the earlier change is
    // still held as unsaved.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(DataFolder::saveState().failing);
    PrefStore back;
    ASSERT_TRUE(back.open(file("plainfile") / "townbus"));
    EXPECT_EQ(back.GetInt("a"), 5);
}

TEST_F(PrefStoreDisk, AFailingDiskKeepsTheChangesAndRetriesEachFlush) {
    // A folder below the fixture's own can be swapped for a file without disturbing the fixture.
    const fs::path sub = dir / "data";
    PrefStore s;
    ASSERT_TRUE(s.open(sub));
    s.SetInt("a", 1);
    s.flush();
    fs::remove_all(sub);  // the folder becomes a file under a running game
    write(sub, "in the way");
    Log::clear();
    DataFolder::clearSaveState();
    s.SetInt("a", 2);
    // Two failed flushes in a row must count as two failures in the save state but leave only one
    // "cannot save" line in the log.
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(s.dirty());
    int reports = 0;
    for (const auto& l : Log::lines()) reports += l.find("cannot save") != std::string::npos;
    EXPECT_EQ(reports, 1) << "a failing disk is reported once, not every frame";
    EXPECT_TRUE(DataFolder::saveState().failing);
    EXPECT_EQ(DataFolder::saveState().failures, 2);

    fs::remove(sub);
    fs::create_directories(sub);
    // The retry needs no new change, since the failed flushes left the store dirty. Its success
    // also clears the failing state and logs the recovery once more.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.dirty());
    EXPECT_FALSE(DataFolder::saveState().failing);
    EXPECT_TRUE(Log::contains("progress is saved again in " + sub.string()));
    PrefStore back;
    ASSERT_TRUE(back.open(sub));
    EXPECT_EQ(back.GetInt("a"), 2);
}

// A folder removed while the game runs is made again: the player's progress still has a home.
TEST_F(PrefStoreDisk, AFolderRemovedUnderTheGameIsMadeAgain) {
    const fs::path sub = dir / "data";
    PrefStore s;
    ASSERT_TRUE(s.open(sub));
    s.SetInt("a", 1);
    s.flush();
    fs::remove_all(sub);
    // A new value is needed here, because a flush of an unchanged store writes nothing and would
    // not notice the missing folder.
    s.SetInt("a", 2);
    EXPECT_TRUE(s.flush());
    PrefStore back;
    ASSERT_TRUE(back.open(sub));
    EXPECT_EQ(back.GetInt("a"), 2);
}

// ---- saving on the writer thread --------------------------------------------------------------

TEST_F(PrefStoreDisk, SaveNeverWaitsForTheDiskAndAFailedWriteIsTriedAgain) {
    // The order of events is the whole test. A save is held inside the writer, newer values are
    // set, the disk is broken, and only then is the writer let go.
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    s.SetInt("a", 1);
    s.flush();
    // The writer is held at its next write as a slow disk would hold it; that write then finds a
    // folder where prefs.json belongs, and fails.
    std::mutex m;
    std::condition_variable cv;
    bool inWrite = false, release = false;
    // Runs just before a write. It tells the test that the writer has arrived and then blocks it
    // until release is set.
    s.beforeWriteForTests = [&] {
        std::unique_lock lock(m);
        inWrite = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    };
    Log::clear();
    s.SetInt("a", 2);
    s.save();
    // Handing the values over is enough to make the store clean, even though the write has not
    // happened yet.
    EXPECT_FALSE(s.dirty());
    {
        std::unique_lock lock(m);
        // Waits until the writer is inside the hook, so the values set below come after that save.
        // The flag also covers the case where the hook ran before this wait began.
        cv.wait(lock, [&] { return inWrite; });
    }
    s.SetInt("a", 3);  // changed after that save: the next save carries it
    s.SetString("late", "yes");
    // Done while the writer is held, so its write is certain to meet a folder in place of the
    // file.
    fs::remove(file("prefs.json"));
    fs::create_directory(file("prefs.json"));
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // The folder is still in the way, so nothing can be saved yet, and both the older and the
    // newer values must stay pending.
    EXPECT_FALSE(s.flush()) << "the failed write leaves the store to be saved";
    // The hook refers to m, cv and the flags, which are declared after s and so destroyed before
    // it. It must be gone before the store can write during its own destruction.
    s.beforeWriteForTests = nullptr;
    EXPECT_TRUE(Log::contains("cannot save")) << "the failed write is reported";
    fs::remove(file("prefs.json"));
    s.save();  // within a second of the failure: the disk is left alone for now
    // The save was put off, so the store stays dirty. The flush that follows does not wait out
    // that pause and writes at once.
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(Log::contains("prefs: saved")) << "and so is the save that followed it";
    PrefStore back;
    ASSERT_TRUE(back.open(dir));
    EXPECT_EQ(back.GetInt("a"), 3);
    EXPECT_EQ(back.GetString("late"), "yes");
    EXPECT_TRUE(corruptFiles().empty());
    // Leaves no failure behind in the shared save state for later tests.
    DataFolder::clearSaveState();
}

TEST_F(PrefStoreDisk, AFailingDiskUnderSavesKeepsTheChangesUntilOneSucceeds) {
    const fs::path sub = dir / "data";
    PrefStore s;
    ASSERT_TRUE(s.open(sub));
    s.SetInt("a", 1);
    s.save();
    s.flush();
    fs::remove_all(sub);
    write(sub, "in the way");
    s.SetInt("a", 2);
    // Handing the value over makes the store clean for the moment; when the write fails, the value
    // must be marked as unsaved again.
    s.save();
    s.flush();  // the save failed, and so does this
    EXPECT_TRUE(s.dirty()) << "a failed save leaves its values to be saved";
    fs::remove(sub);
    fs::create_directories(sub);
    s.save();
    // The save just before may be put off because of the recent failure. The flush makes sure that
    // the write is tried now that the folder is back.
    s.flush();
    EXPECT_FALSE(s.dirty());
    PrefStore back;
    ASSERT_TRUE(back.open(sub));
    EXPECT_EQ(back.GetInt("a"), 2);
}

TEST_F(PrefStoreDisk, SavesStillUnderWayWhenTheStoreGoesReachTheDisk) {
    {
        PrefStore s;
        ASSERT_TRUE(s.open(dir));
        // Fifty saves and no flush, so when the scope ends some may still be waiting. The
        // destructor must see the newest through before it returns; whether older ones were
        // written does not matter.
        for (int n = 1; n <= 50; ++n) {
            s.SetInt("n", n);
            s.save();
        }
    }
    PrefStore back;
    ASSERT_TRUE(back.open(dir));
    EXPECT_EQ(back.GetInt("n"), 50);
    EXPECT_FALSE(back.dirty());
    // The last write was finished and not cut off halfway, so no temporary file is left.
    EXPECT_TRUE(temporaries().empty());
}

// ---- broken stores ---------------------------------------------------------------------------

struct BrokenCase {
    const char* what;
    // The whole content put in place of prefs.json.
    std::string text;
    const char* reason;  // part of the log line
};

// The first four cannot be parsed at all. The others are valid JSON of the wrong shape or with an
// unknown format number, and each has its own reason in the log.
const BrokenCase kBroken[] = {
    {"truncated", R"({"format": 1, "values": {"CASH_TOTAL": {"int": 1)", "parse"},
    {"empty file", "", "parse"},
    {"not JSON", "CASH_TOTAL=100\n", "parse"},
    {"invalid UTF-8", "{\"format\": 1, \"values\": {\"\xff\": {\"int\": 1}}}", "parse"},
    {"top level is an array", "[1, 2]", "top level is not an object"},
    {"no format", R"({"values": {}})", "no \"format\""},
    {"newer format", R"({"format": 2, "values": {}})", "unknown format 2"},
    {"values not an object", R"({"format": 1, "values": [1]})", "no \"values\" object"},
};

class PrefStoreBroken : public PrefDirTest, public ::testing::WithParamInterface<BrokenCase> {};

// Two good flushes, 4 and then 5, leave 4 in the backup. Once the live file is overwritten the
// store must come up with 4, so the damage costs one flush and not the whole progress.
TEST_P(PrefStoreBroken, IsKeptAsideAndTheGameStartsFromTheLastGoodCopy) {
    {
        PrefStore a;
        ASSERT_TRUE(a.open(dir));
        a.SetInt("LVL_Unlocked0", 4);
        a.flush();
        a.SetInt("LVL_Unlocked0", 5);  // the newest good state, about to be damaged
        a.flush();
    }
    write(file("prefs.json"), GetParam().text);
    Log::clear();

    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    EXPECT_EQ(b.GetInt("LVL_Unlocked0"), 4) << "started from prefs.json.bak";

    auto aside = corruptFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The damaged file is moved, not repaired or cut, so whatever it still holds can be looked at
    // later.
    EXPECT_EQ(read(aside[0]), GetParam().text) << "the broken file is kept as it was";
    EXPECT_TRUE(Log::contains(file("prefs.json").string()));
    EXPECT_TRUE(Log::contains(aside[0].string()));
    EXPECT_TRUE(Log::contains(GetParam().reason));
    EXPECT_TRUE(Log::contains("last good copy"));

    // The next flush brings a good prefs.json back.
    b.flush();
    PrefStore c;
    ASSERT_TRUE(c.open(dir));
    EXPECT_EQ(c.GetInt("LVL_Unlocked0"), 4);
    // Still one, so the second open found a good file and set nothing more aside.
    EXPECT_EQ(corruptFiles().size(), 1u);
}

// With no backup to fall back on, opening still succeeds and the store works as usual: it saves,
// and the next open reads the value back.
TEST_P(PrefStoreBroken, WithoutAGoodCopyTheGameStartsEmpty) {
    write(file("prefs.json"), GetParam().text);
    Log::clear();
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_FALSE(s.HasKey("CASH_TOTAL"));
    ASSERT_EQ(corruptFiles().size(), 1u);
    EXPECT_TRUE(Log::contains(GetParam().reason));
    EXPECT_TRUE(Log::contains("starting from empty"));
    s.SetInt("CASH_TOTAL", 100);
    s.flush();
    PrefStore again;
    ASSERT_TRUE(again.open(dir));
    EXPECT_EQ(again.GetInt("CASH_TOTAL"), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefStoreBroken, ::testing::ValuesIn(kBroken), [](const auto& info) {
    std::string n;
    for (char c : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

// The live file is cut short and the backup is an array instead of an object. Both failures must
// be logged before the store starts empty.
TEST_F(PrefStoreDisk, AnUnreadableBackupToo) {
    write(file("prefs.json"), "{");
    write(file("prefs.json.bak"), "[]");
    Log::clear();
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_TRUE(Log::contains("cannot read the last good copy"));
    EXPECT_TRUE(Log::contains("starting from empty"));
}

// Three files are set aside in quick succession. A name made from the time in seconds alone would
// repeat, and a later file would replace an earlier one.
TEST_F(PrefStoreDisk, EveryBrokenFileIsKeptEvenWithinOneSecond) {
    for (int i = 0; i < 3; ++i) {
        write(file("prefs.json"), "broken " + std::to_string(i));
        PrefStore s;
        ASSERT_TRUE(s.open(dir));
    }
    auto aside = corruptFiles();
    ASSERT_EQ(aside.size(), 3u);
    // Compared as a set, because the order in which the files are listed does not matter, only
    // that all three texts survived.
    std::set<std::string> texts;
    for (const auto& p : aside) texts.insert(read(p));
    EXPECT_EQ(texts, (std::set<std::string>{"broken 0", "broken 1", "broken 2"}));
}

TEST_F(PrefStoreDisk, BadEntriesAreReportedAndEveryGoodOneKept) {
    // 3000000000 is above the int limit of 2147483647, and -2147483649 is one below the lower
    // limit. Both must be refused, not wrapped or clamped. The last entry has two valid types, but
    // nothing says which one counts.
    const std::string text = R"({"format": 1, "values": {
        "good_int": {"int": 7},
        "good_float": {"float": 0.5},
        "good_string": {"string": "Yes"},
        "bare_number": 5,
        "fractional_int": {"int": 1.5},
        "huge_int": {"int": 3000000000},
        "tiny_int": {"int": -2147483649},
        "bad_float": {"float": "lots"},
        "bool_float": {"float": true},
        "number_string": {"string": 5},
        "no_type": {},
        "two_types": {"int": 1, "string": "1"}
    }})";
    write(file("prefs.json"), text);
    Log::clear();
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    EXPECT_EQ(s.GetInt("good_int"), 7);
    EXPECT_EQ(s.GetFloat("good_float"), 0.5f);
    EXPECT_EQ(s.GetString("good_string"), "Yes");
    for (const char* bad : {"bare_number", "fractional_int", "huge_int", "tiny_int", "bad_float", "bool_float",
                            "number_string", "no_type", "two_types"}) {
        // A refused entry is absent, not stored as zero, so the game's own default applies. The
        // log names the file and the key.
        EXPECT_FALSE(s.HasKey(bad)) << bad;
        EXPECT_TRUE(Log::contains(std::string("skipped entry in ") + file("prefs.json").string() + ": " + bad + ":"))
            << bad;
    }
    auto aside = corruptFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Skipping entries loses data at the next write, so the file is set aside whole even though
    // most of the store could be used.
    EXPECT_EQ(read(aside[0]), text) << "the original is kept for a closer look";
    EXPECT_TRUE(s.dirty()) << "a clean store replaces the damaged one at the next flush";
    s.flush();
    // Decoded directly rather than opened, to show that the file on disk is free of bad entries
    // and holds just the three good values.
    auto d = prefs::decode(read(file("prefs.json")));
    EXPECT_TRUE(d.readable);
    EXPECT_TRUE(d.badEntries.empty());
    EXPECT_EQ(d.values.size(), 3u);
}

// A missing main file alone would mean a fresh start, but the backup beside it shows that there
// was progress. It holds 300, the flush before the newest, and as nothing was damaged, nothing is
// set aside.
TEST_F(PrefStoreDisk, AMissingStoreNextToAGoodCopyStartsFromTheCopy) {
    {
        PrefStore a;
        ASSERT_TRUE(a.open(dir));
        a.SetInt("CASH_TOTAL", 300);
        a.flush();
        a.SetInt("CASH_TOTAL", 400);
        a.flush();
    }
    fs::remove(file("prefs.json"));
    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    EXPECT_EQ(b.GetInt("CASH_TOTAL"), 300);
    EXPECT_TRUE(corruptFiles().empty());
}

TEST_F(PrefStoreDisk, LeftoversOfAnInterruptedFlushAreIgnored) {
    {
        PrefStore a;
        ASSERT_TRUE(a.open(dir));
        a.SetInt("n", 1);
        a.flush();
    }
    // These names are the forms a temporary can take: a fixed one, one with a random ending, and
    // one for the backup. Their content is cut short, so reading any of them would show up as
    // damage.
    write(file("prefs.json.tmp"), R"({"format": 1, "values": {"n": {"int)");
    write(file("prefs.json.tmp-Xy12Zq"), R"({"format": 1, "values": {"n": {"int)");
    write(file("prefs.json.bak.tmp"), "half");
    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    EXPECT_EQ(b.GetInt("n"), 1);
    EXPECT_TRUE(corruptFiles().empty());
    // Checked before the next flush, so it is open() that clears them away.
    EXPECT_TRUE(temporaries().empty()) << "they are removed, never read";
    b.SetInt("n", 2);
    b.flush();
    PrefStore c;
    ASSERT_TRUE(c.open(dir));
    EXPECT_EQ(c.GetInt("n"), 2);
}

// JSON text has to be UTF-8, so a stray byte cannot be written as it is. The store warns when the
// value is set and replaces the byte only in the file.
TEST_F(PrefStoreDisk, StringsThatAreNotUtf8AreReportedAndStillSave) {
    PrefStore s;
    ASSERT_TRUE(s.open(dir));
    Log::clear();
    s.SetString("name", "ab\xff");
    EXPECT_TRUE(Log::contains("not valid UTF-8"));
    EXPECT_EQ(s.GetString("name"), "ab\xff");  // kept as given while the game runs
    s.SetString("ok", "caf\xc3\xa9");
    s.flush();
    PrefStore b;
    ASSERT_TRUE(b.open(dir));
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which stands where the byte
    // FF was. The valid string next to it comes back untouched.
    EXPECT_EQ(b.GetString("name"), "ab\xef\xbf\xbd");
    EXPECT_EQ(b.GetString("ok"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace tb
