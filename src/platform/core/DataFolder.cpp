/*
 * Lets one process at a time use a data folder, and keeps track of whether progress can be saved
 * there. The lock call checks and makes the folder, then takes a write lock on a file inside it;
 * the Lock it hands back lets go when the last one for that folder is destroyed. Locks and save
 * state share one process-wide State behind a mutex that is not recursive, so saveFailed, saved
 * and saveState must be called without holding it.
 */
#include "platform/core/DataFolder.hpp"

#include "platform/core/Log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace tb {

namespace fs = std::filesystem;

namespace {

struct Held {
    int fd = -1;
    int count = 0;
};

struct State {
    std::mutex mutex;
    // POSIX record locks belong to the process: a second lock from here would succeed, and closing
    // any descriptor of the file would drop the lock. So each folder keeps a single descriptor
    // with a count of its holders.
    std::map<std::string, Held> locks;  // by the folder's canonical path
    DataFolder::SaveState save;
};

State& state() {
    static State s;
    return s;
}

std::string keyOf(const fs::path& dir) {
    std::error_code ec;
    // Resolves links and dots and accepts a path whose end does not exist yet, so different
    // spellings of one folder share a key.
    fs::path p = fs::weakly_canonical(dir, ec);
    return (ec ? dir : p).string();
}

// The process a lock file names: the lock's own holder, else the number it wrote in the file.
long holderOf(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // F_GETLK overwrites fl with the conflicting lock, or sets F_UNLCK when there is none. A pid
    // of 0 or below names no process, so the file's text is tried next.
    if (::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK && fl.l_pid > 0) return long(fl.l_pid);
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? std::strtol(buf, nullptr, 10) : 0;
}

}  // namespace

std::string DataFolder::problemWith(const fs::path& dir) {
    if (dir.empty()) return "the data folder must be named; it is empty";
    std::error_code ec;
    const auto st = fs::status(dir, ec);
    if (fs::exists(st) && !fs::is_directory(st)) return dir.string() + " is not a folder";
    return {};
}

DataFolder::Lock::~Lock() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.locks.find(keyOf(folder_));
    if (it == s.locks.end() || --it->second.count > 0) return;
    ::close(it->second.fd);  // lets the lock go
    s.locks.erase(it);
}

DataFolder::LockResult DataFolder::lock(const fs::path& dir) {
    LockResult r;
    if (std::string why = problemWith(dir); !why.empty()) {
        r.error = why;
        return r;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        r.error = "cannot make the data folder " + dir.string() + ": " + ec.message();
        saveFailed(dir, ec.message());
        return r;
    }
    State& s = state();
    std::unique_lock guard(s.mutex);
    const std::string key = keyOf(dir);
    if (auto it = s.locks.find(key); it != s.locks.end()) {
        ++it->second.count;
        r.lock.reset(new Lock(dir));
        return r;
    }
    const fs::path file = dir / kLockFile;
    // Never blocks and never follows a link: the lock file is ours and a plain file.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP) {
            r.error = file.string() + " is a link; the lock file of a data folder must be a file";
        } else {
            r.error = "cannot write in the data folder " + dir.string() + ": " + std::strerror(err);
            // saveFailed takes the same mutex, so still holding it here would deadlock.
            guard.unlock();
            if (err == EROFS || err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT)
                saveFailed(dir, std::strerror(err));
        }
        return r;
    }
    struct stat st {};
    // The open can also succeed on something like a FIFO, so the type is checked on the
    // descriptor, which cannot change to another file in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.error = file.string() + " is not a file; the lock file of a data folder must be a file";
        return r;
    }
    // Zero start and length cover the whole file, however long it grows.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &fl) != 0) {
        const int err = errno;
        if (err == EACCES || err == EAGAIN) {
            r.holder = holderOf(fd);
            r.error = "the data folder " + dir.string() + " is in use by another Town Bus" +
                (r.holder > 0 ? " (process " + std::to_string(r.holder) + ")" : std::string()) +
                "; one game at a time can keep its progress there";
            if (r.holder <= 0) r.holder = 1;  // in use all the same
        } else {
            r.error = "cannot lock the data folder " + dir.string() + ": " + std::strerror(err);
        }
        ::close(fd);
        return r;
    }
    // Who holds it, for a reader that cannot ask the lock itself.
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    // Truncating first leaves only this pid in the file. The lock does not depend on the text, so
    // a failed write is only logged.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        log("data folder: the lock file says no pid");
    s.locks[key] = {fd, 1};
    r.lock.reset(new Lock(dir));
    return r;
}

DataFolder::SaveState DataFolder::saveState() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.save;
}

void DataFolder::saveFailed(const fs::path& folder, const std::string& reason) {
    State& s = state();
    bool tell = false;
    {
        std::lock_guard lock(s.mutex);
        // Warns on a change only: three failures in a row with the same folder and reason give one
        // warning, while the failures count goes up by three.
        tell = !s.save.failing || s.save.folder != folder || s.save.reason != reason;
        s.save.failing = true;
        s.save.folder = folder;
        s.save.reason = reason;
        ++s.save.failures;
    }
    if (tell) warn("progress cannot be saved in " + folder.string() + ": " + reason + "; the game keeps trying");
}

void DataFolder::saved(const fs::path& folder) {
    State& s = state();
    bool tell = false;
    {
        std::lock_guard lock(s.mutex);
        // Only a success in the folder that was failing ends the failure; the same reason
        // afterwards is news again and warns.
        tell = s.save.failing && s.save.folder == folder;
        if (tell) s.save.failing = false;
    }
    if (tell) warn("progress is saved again in " + folder.string());
}

void DataFolder::clearSaveState() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.save = {};
}

void DataFolder::warn(const std::string& text) {
    log(text);
    if (!Log::echo()) std::fprintf(stderr, "townbus: %s\n", text.c_str());
}

}  // namespace tb
