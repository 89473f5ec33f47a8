#pragma once
// The preference store: the player's saved progress and settings, typed values by key.
//
// On disk it is one JSON file, <dataDir>/prefs.json. Changes stay in memory until save() or
// flush(). A write never leaves a torn file: it writes a new file, syncs it and renames it over the
// old one, and keeps the previous good file as prefs.json.bak. A file that cannot be read is moved
// aside (prefs.json.corrupt-<UTC time>) and the store starts from the last good copy, or from
// empty; the game always starts.
//
// The engine calls save() at the end of every frame: it takes a copy of the values as text and
// hands it to the store's writer thread, which does the writing, syncing and renaming, so a frame
// never waits for the disk. flush() (at exit, and wherever a caller needs the file) writes and
// waits until the disk holds it. Everything but the writer runs on the main thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tb {

class PrefStore {
public:
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // The store the game reads and writes. Until a store is set it is an in-memory one that
    // never reaches the disk.
    static PrefStore& current();
    static void setCurrent(PrefStore* store);  // nullptr goes back to the in-memory store

    // Loads <dataDir>/prefs.json (creating the folder), replacing whatever this store held. False
    // only when the folder cannot be made; the store then keeps working and every save tries the
    // folder again (and DataFolder shows that nothing is saved). An unreadable
    // file is not a failure: it is kept aside, reported in the log, and the store starts from the
    // last good copy or from empty.
    bool open(const std::filesystem::path& dataDir);

    // Writes the values to disk if anything changed since the last flush, and returns once the
    // disk holds them (and any save() before them). A store that was never opened has nowhere to
    // write and just forgets that it was dirty. After a failed write the store stays dirty and
    // flush() returns false.
    bool flush();
    // Like flush(), but returns at once: the writer thread writes the values as they are now. A
    // newer save() replaces one the writer has not begun. A write that fails leaves the store
    // dirty again at the next save() or flush(), which tries again.
    void save();
    bool dirty() const { return dirty_; }
    // Values that never reached the disk: the last flush() failed.
    bool unsaved() const { return dirty_ && !file_.empty(); }

    // The names the store writes in its folder: prefs.json, its last good copy, the files of an
    // unfinished flush and the broken files it kept aside.
    static bool ownsFile(const std::string& fileName);

    // Empty until open() succeeded.
    const std::filesystem::path& file() const { return file_; }

    // Reads of an absent key, or of a key that holds another type, return the default.
    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    // A key holds one value; setting it with another type replaces the old value.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    using Value = std::variant<std::int32_t, float, std::string>;
    // Every stored value, by key.
    const std::map<std::string, Value>& values() const { return values_; }
    // The stored value of a key with its type, or null when absent.
    const Value* lookup(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

    // Runs on the writer's thread before each of its writes; tests hold the writer there as a slow
    // disk would.
    std::function<void()> beforeWriteForTests;

private:
    struct Writer;
    void set(const std::string& key, Value value);
    // Waits until the writer is idle and takes in how its writes went.
    void settle();
    // The whole write of one store's text. Runs on the writer thread, or on the main thread
    // while the writer is idle; the fields below it touches are the writer's while it works.
    bool write(const std::string& text);
    bool writeFile(const std::string& text, std::string& why);

    std::map<std::string, Value> values_;
    std::filesystem::path dir_;
    std::filesystem::path file_;
    bool dirty_ = false;
    bool fileIsGood_ = false;       // prefs.json holds a store we read or wrote ourselves
    bool reportedFailure_ = false;  // log a failing disk once, not every frame
    std::optional<std::chrono::steady_clock::time_point> failedAt_;  // the last failed write
    static constexpr std::chrono::seconds kRetryInterval{1};
    std::unique_ptr<Writer> writer_;  // started by the first save()
};

}  // namespace tb
