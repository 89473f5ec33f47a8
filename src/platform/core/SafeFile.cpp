/*
 * Reads, appends to and replaces files through POSIX descriptors, and locks folders. Reading and
 * appending open the path first and then check the type on the open descriptor, so the check and
 * the later transfers concern the same file even if the path changes in between. Replacing writes
 * a temporary in the target's folder, syncs it and renames it over the target, in that order.
 * Appending and replacing share one write loop, and failures come back as text in `why`.
 */
#include "platform/core/SafeFile.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace tb {

namespace {
const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}
}  // namespace

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                           std::string& why) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because building the message may change errno before the return compares
        // it.
        const int err = errno;
        why = std::string("cannot open it: ") + std::strerror(err);
        return err == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot look at it: ") + std::strerror(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + kindOf(st.st_mode) + ", not a file";
        ::close(fd);
        return ReadResult::NotRegular;
    }
    if (std::size_t(st.st_size) > maxBytes) {
        why = "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
            " bytes allowed";
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Regular files never block; reading on up to the cap also catches a file that grows meanwhile.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.reserve(std::size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::string("read error: ") + std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        // Checked before appending, so `out` never grows past the cap. With maxBytes 10 and 8
        // bytes held, a read of 2 is kept, and a further byte empties `out` and returns TooLarge.
        if (out.size() + std::size_t(n) > maxBytes) {
            why = "it is more than the " + std::to_string(maxBytes) + " bytes allowed";
            ::close(fd);
            out.clear();
            return ReadResult::TooLarge;
        }
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

namespace fs = std::filesystem;

namespace {
std::string errnoText(int err) { return std::strerror(err); }

// One write may take only part of the text, so the loop moves on by what was taken: if 6 of 10
// bytes go out, p advances by 6 and 4 are left. `err` is set only on failure, when part of the
// text may already be in the file.
bool writeAll(int fd, std::string_view text, int& err) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // A write of zero bytes sets no errno and makes no progress, so it ends the loop as a full
        // disk rather than repeating for ever.
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

bool syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    ::close(fd);
    return ok;
}
}  // namespace

fs::path resolveLinks(const fs::path& file) {
    fs::path p = file;
    std::error_code ec;
    // is_symlink looks at the link itself, so a link to a missing file is still followed to the
    // name it gives. The limit of 40 ends a circle of links, and the path returned then is still a
    // link.
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path next = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link counts from the folder that holds it: /a/save pointing to ../b/save
        // becomes /a/../b/save.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return p;
}

AppendFile::~AppendFile() { close(); }

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the object closed, so a second close() or the destructor does not close a descriptor
    // number that may since belong to another file.
    fd_ = -1;
}

bool AppendFile::open(const fs::path& path, std::string& why) {
    close();
    // O_NONBLOCK: a FIFO with no reader fails at once (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        const int err = errno;
        why = err == ENXIO ? "it is a FIFO, not a file" : "cannot open it: " + errnoText(err);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = std::string("it is ") + kindOf(st.st_mode) + ", not a file";
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    // Existing contents count too: this is the length append() cuts back to if its first write
    // fails.
    size_ = (long long)st.st_size;
    return true;
}

long long AppendFile::size() const { return fd_ >= 0 ? size_ : -1; }

bool AppendFile::append(std::string_view data, std::string& why) {
    if (fd_ < 0) {
        why = "the file is not open";
        return false;
    }
    int err = 0;
    if (writeAll(fd_, data, err)) {
        // Moves only after the whole write, so on failure size_ still marks the end of the last
        // complete append.
        size_ += (long long)data.size();
        return true;
    }
    why = errnoText(err);
    // Take back what part of it reached the file.
    struct stat st {};
    // If size_ is 100 and 30 of 50 bytes arrived, the file is cut from 130 back to 100. The cut
    // goes by size_ alone, so the file must have no other writer meanwhile.
    if (::fstat(fd_, &st) == 0 && (long long)st.st_size > size_ && ::ftruncate(fd_, off_t(size_)) != 0)
        why += "; the part written could not be taken back";
    return false;
}

std::string replaceTemporaryPrefix(const std::string& fileName) { return fileName + ".tmp-"; }

bool replaceFile(const fs::path& file, std::string_view text, std::string& why, const ReplaceOptions& options) {
    // Resolved first, because a rename onto the link would replace the link itself. The temporary
    // also has to be in the real target's folder, as rename cannot cross file systems.
    const fs::path target = resolveLinks(file);
    const fs::path folder = target.parent_path();
    mode_t mode = options.newFileMode;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            why = target.string() + " is " + kindOf(st.st_mode) + ", not a file";
            return false;
        }
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
        mode = st.st_mode & 07777;
    }
    // mkostemp creates the temporary anew (O_EXCL): a link or file already under a similar name
    // is never opened.
    std::string pattern = (folder / (replaceTemporaryPrefix(target.filename().string()) + "XXXXXX")).string();
    // mkostemp writes the name it chose over the six X characters, so it needs a writable buffer
    // that ends in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot create a file in " + (folder.empty() ? std::string(".") : folder.string()) + ": " +
            errnoText(errno);
        return false;
    }
    const std::string tmp(name.data());
    int err = 0;
    // Reads `err` when called, so each failing step must store its errno there first. It also
    // removes the temporary.
    auto fail = [&](const std::string& what) {
        why = what + ": " + errnoText(err);
        ::unlink(tmp.c_str());
        return false;
    };
    bool ok = writeAll(fd, text, err);
    // mkostemp creates the file readable and writable by its owner alone, and fchmod sets the
    // exact mode without the umask.
    if (ok && ::fchmod(fd, mode) != 0) err = errno, ok = false;
    // Must come before the rename, or a crash could leave the target's name on contents that never
    // reached the disk.
    if (ok && ::fsync(fd) != 0) err = errno, ok = false;
    // The close runs even after an earlier failure, but its own error is recorded only if nothing
    // failed before it.
    if (::close(fd) != 0 && ok) err = errno, ok = false;
    if (!ok) return fail("cannot write " + tmp);
    // The target still has its old contents here, and the temporary is already complete.
    if (options.beforeRename) options.beforeRename(target);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        return fail("cannot put the new file in the place of " + target.string());
    }
    if (!syncFolder(folder)) {
        why = "cannot sync the folder " + folder.string() + ": " + errnoText(errno);
        return false;
    }
    return true;
}

std::unique_ptr<FolderLock> FolderLock::acquire(const fs::path& folder, double seconds, std::string& why) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open the folder " + folder.string() + ": " + errnoText(errno);
        return nullptr;
    }
    // A steady clock keeps the wait the right length when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tried before the deadline is looked at, so a wait of 0 seconds still gets one attempt.
        // LOCK_NB makes a held lock return at once, which lets the loop keep the time limit by
        // retrying every 20 ms.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::unique_ptr<FolderLock>(new FolderLock(fd));
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = "cannot lock the folder " + folder.string() + ": " + errnoText(errno);
            break;
        }
        if (std::chrono::steady_clock::now() >= until) {
            why = "the folder " + folder.string() + " stayed locked by another writer for " +
                std::to_string(int(seconds)) + " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return nullptr;
}

// Closing the descriptor also gives up the flock taken through it, so no separate unlock is
// needed.
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace tb
