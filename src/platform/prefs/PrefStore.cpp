#include "platform/prefs/PrefStore.hpp"

#include "platform/core/DataFolder.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/prefs/PrefFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace tb {
namespace fs = std::filesystem;

namespace {

PerEngine<PrefStore*> g_current;

// Without a store of its own an engine keeps its preferences in memory.
PrefStore& memoryStore() {
    static PerEngine<std::shared_ptr<PrefStore>> store;
    auto& s = store.get();
    if (!s) s = std::make_shared<PrefStore>();
    return *s;
}

fs::path withSuffix(const fs::path& p, const char* suffix) {
    fs::path r = p;
    r += suffix;
    return r;
}

// The store is a few kilobytes; anything near this is not a store the game wrote.
constexpr std::size_t kMaxStoreBytes = 8u << 20;

bool readWhole(const fs::path& path, std::string& out, std::string& why) {
    return readRegularFile(path, kMaxStoreBytes, out, why) == ReadResult::Ok;
}

// Writes text to path and makes it durable; the last good copy is written so where a hard link
// cannot be made.
bool writeSynced(const fs::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// A name for a broken file that no earlier broken file has taken.
fs::path corruptName(const fs::path& file) {
    fs::path base = withSuffix(file, (".corrupt-" + utcStamp()).c_str());
    fs::path name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::is_symlink(name, ec); ++n)
        name = withSuffix(base, ("-" + std::to_string(n)).c_str());
    return name;
}

// Told to the player on stderr as well as the log: their saved progress is involved.
template <class... Args>
void warnf(fmt::format_string<Args...> f, Args&&... args) {
    DataFolder::warn(fmt::format(f, std::forward<Args>(args)...));
}

void reportBadEntries(const fs::path& file, const prefs::Decoded& d) {
    for (const auto& bad : d.badEntries)
        DataFolder::warn(fmt::format("prefs: skipped entry in {}: {}", file.string(), bad));
}

// Removes what a write cut short left beside `file`: temporaries never read.
void removeTemporaries(const fs::path& file) {
    std::error_code ec;
    const std::string prefix = replaceTemporaryPrefix(file.filename().string());
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        std::error_code rec;
        if (name.rfind(prefix, 0) == 0 && !e.is_directory(rec)) fs::remove(e.path(), rec);
    }
    fs::remove(withSuffix(file, ".tmp"), ec);  // the fixed name older versions used
}

}  // namespace

// The thread that writes what save() hands it, one text at a time.
struct PrefStore::Writer {
    std::mutex mutex;
    std::condition_variable wake;  // the thread: a text to write, or time to stop
    std::condition_variable idle;  // settle(): nothing pending and nothing being written
    std::optional<std::string> pending;
    bool busy = false;
    bool failed = false;  // the newest write failed and nobody has taken that in yet
    bool stop = false;
    std::thread thread;

    void run(PrefStore& store) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || pending; });
            if (!pending) return;  // stopping, and everything handed over is written
            std::string text = std::move(*pending);
            pending.reset();
            busy = true;
            lock.unlock();
            if (store.beforeWriteForTests) store.beforeWriteForTests();
            const bool ok = store.write(text);
            lock.lock();
            busy = false;
            failed = !ok;
            if (!pending) idle.notify_all();
        }
    }
};

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() {
    if (writer_) {
        // Whatever save() handed over still reaches the disk before the store goes.
        {
            std::lock_guard lock(writer_->mutex);
            writer_->stop = true;
        }
        writer_->wake.notify_one();
        writer_->thread.join();
    }
    if (g_current == this) g_current = nullptr;
}

bool PrefStore::ownsFile(const std::string& name) {
    return name == "prefs.json" || name == "prefs.json.bak" || name == "prefs.json.tmp" ||
        name == "prefs.json.bak.tmp" || name.rfind(replaceTemporaryPrefix("prefs.json"), 0) == 0 ||
        name.rfind("prefs.json.corrupt-", 0) == 0;
}

PrefStore& PrefStore::current() {
    PrefStore* p = g_current.get();
    return p ? *p : memoryStore();
}

void PrefStore::setCurrent(PrefStore* store) { g_current = store; }

bool PrefStore::open(const fs::path& dataDir) {
    settle();  // a write still under way belongs to the folder before
    dir_ = dataDir;
    file_ = dataDir / "prefs.json";
    values_.clear();
    dirty_ = false;
    fileIsGood_ = false;
    reportedFailure_ = false;
    failedAt_.reset();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        // The game plays on and every save tries again; the player is shown that nothing is kept.
        const std::string why = ec ? ec.message() : "not a folder";
        logf("prefs: cannot create the data folder {}: {}", dataDir.string(), why);
        DataFolder::saveFailed(dataDir, why);
        return false;
    }

    // Left behind by a flush that was cut short; never read.
    removeTemporaries(file_);
    fs::remove(withSuffix(file_, ".bak.tmp"), ec);
    if (fs::is_symlink(file_, ec)) removeTemporaries(resolveLinks(file_));

    const fs::path bak = withSuffix(file_, ".bak");
    std::string problem;  // why prefs.json could not be used, empty if it was fine
    if (fs::exists(file_, ec)) {
        std::string text, why;
        if (!readWhole(file_, text, why)) {
            problem = why;
        } else if (auto d = prefs::decode(text); !d.readable) {
            problem = d.reason;
        } else {
            values_ = std::move(d.values);
            if (d.badEntries.empty()) {
                fileIsGood_ = true;
                return true;
            }
            // Readable but partly broken: keep what we can, keep the original for whoever
            // wants to look at it, and write a clean store at the next flush. The last good copy
            // stays as it is.
            reportBadEntries(file_, d);
            fs::path copy = corruptName(file_);
            fs::copy_file(file_, copy, ec);
            if (ec) warnf("prefs: could not keep a copy of {}: {}", file_.string(), ec.message());
            else warnf("prefs: kept the original of {} as {}", file_.string(), copy.string());
            dirty_ = true;
            return true;
        }
        fs::path aside = corruptName(file_);
        fs::rename(file_, aside, ec);
        if (ec) warnf("prefs: cannot read {} ({}); could not move it aside: {}", file_.string(), problem, ec.message());
        else warnf("prefs: cannot read {} ({}); moved it to {}", file_.string(), problem, aside.string());
    }

    if (!fs::exists(bak, ec)) {
        if (!problem.empty()) warnf("prefs: starting from empty preferences");
        return true;
    }
    // Either prefs.json was unreadable, or it is missing while a last good copy is there.
    std::string text, why;
    if (!readWhole(bak, text, why)) {
        warnf("prefs: cannot read the last good copy {} ({}); starting from empty preferences", bak.string(), why);
        return true;
    }
    auto d = prefs::decode(text);
    if (!d.readable) {
        warnf("prefs: cannot read the last good copy {} ({}); starting from empty preferences", bak.string(), d.reason);
        return true;
    }
    reportBadEntries(bak, d);
    values_ = std::move(d.values);
    dirty_ = true;  // bring prefs.json back at the next flush
    warnf("prefs: {}starting from the last good copy {}", problem.empty() ? file_.string() + " is missing; " : "",
          bak.string());
    return true;
}

void PrefStore::settle() {
    if (!writer_) return;
    std::unique_lock lock(writer_->mutex);
    writer_->idle.wait(lock, [&] { return !writer_->busy && !writer_->pending; });
    if (writer_->failed) dirty_ = true;  // the values it could not write are still to be saved
    writer_->failed = false;
}

bool PrefStore::flush() {
    settle();
    if (!dirty_) return true;
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    // The writer is idle, so writing here cannot race it.
    if (!write(prefs::encode(values_))) {
        failedAt_ = std::chrono::steady_clock::now();
        return false;  // stays dirty: the next save tries again
    }
    dirty_ = false;
    return true;
}

void PrefStore::save() {
    if (writer_) {
        std::lock_guard lock(writer_->mutex);
        if (writer_->failed) {
            dirty_ = true;
            failedAt_ = std::chrono::steady_clock::now();
        }
        writer_->failed = false;
    }
    if (!dirty_) return;
    if (file_.empty()) {
        dirty_ = false;
        return;
    }
    // A disk that refused the last save is asked again a little later, not every frame.
    if (failedAt_ && std::chrono::steady_clock::now() - *failedAt_ < kRetryInterval) return;
    std::string text = prefs::encode(values_);
    if (!writer_) {
        writer_ = std::make_unique<Writer>();
        Writer* w = writer_.get();
        w->thread = std::thread([w, this] { w->run(*this); });
    }
    {
        std::lock_guard lock(writer_->mutex);
        writer_->pending = std::move(text);  // a text not yet begun is older than this one
    }
    writer_->wake.notify_one();
    dirty_ = false;
}

bool PrefStore::write(const std::string& text) {
    std::string why;
    if (!writeFile(text, why)) {
        if (!reportedFailure_) logf("prefs: cannot save {}: {}", file_.string(), why);
        reportedFailure_ = true;
        DataFolder::saveFailed(dir_, why);
        return false;
    }
    fileIsGood_ = true;
    if (reportedFailure_) logf("prefs: saved {} again", file_.string());
    reportedFailure_ = false;
    DataFolder::saved(dir_);
    return true;
}

bool PrefStore::writeFile(const std::string& text, std::string& why) {
    std::error_code ec;
    fs::create_directories(dir_, ec);  // the folder may have been made unavailable since
    if (ec) {
        why = ec.message();
        return false;
    }
    ReplaceOptions options;
    if (fileIsGood_) {
        // prefs.json becomes the last good copy. A hard link keeps prefs.json in place the whole
        // time, so a crash at any point leaves a complete store under its own name.
        options.beforeRename = [this](const fs::path& target) {
            const fs::path bakTmp = withSuffix(file_, ".bak.tmp");
            const fs::path bak = withSuffix(file_, ".bak");
            ::unlink(bakTmp.c_str());
            bool linked = ::link(target.c_str(), bakTmp.c_str()) == 0;
            if (!linked) {
                // File systems without hard links, or a target in another one: copy instead.
                std::string old, err;
                linked = readWhole(target, old, err) && writeSynced(bakTmp, old);
            }
            if (linked) ::rename(bakTmp.c_str(), bak.c_str());
        };
    }
    std::string err;
    if (!replaceFile(file_, text, err, options)) {
        // The system's own words are what the player sees ("Read-only file system").
        const size_t colon = err.rfind(": ");
        why = colon == std::string::npos ? err : err.substr(colon + 2);
        return false;
    }
    const fs::path target = resolveLinks(file_);
    if (target.parent_path() != dir_) {
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return true;
}

int PrefStore::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void PrefStore::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Setting what is already there costs no write. Floats compare by bits, so 0.0 and -0.0
        // (or two NaNs) are told apart.
        const Value& old = it->second;
        bool same = old.index() == value.index() &&
            (std::holds_alternative<float>(old) ? std::bit_cast<std::uint32_t>(std::get<float>(old)) ==
                     std::bit_cast<std::uint32_t>(std::get<float>(value))
                                                : old == value);
        if (same) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_ = true;
}

void PrefStore::SetInt(const std::string& key, int value) { set(key, std::int32_t(value)); }

void PrefStore::SetFloat(const std::string& key, float value) { set(key, value); }

void PrefStore::SetString(const std::string& key, const std::string& value) {
    if (!prefs::isValidUtf8(value))
        logf("prefs: the value of {} is not valid UTF-8; its bad bytes will be saved as U+FFFD", key);
    set(key, value);
}

bool PrefStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

}  // namespace tb
