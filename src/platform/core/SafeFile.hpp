#pragma once
// Files that someone outside the game may have put where the game reads or writes: content, saves,
// scripts, analytics, the log, scene files the authoring tool rewrites. Only regular files are
// opened (a FIFO, a device or a folder under the expected name is refused without blocking), reads
// stop at a size cap, appends are whole or not at all, and a replaced file is never seen torn.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tb {

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads `path` (following links) into `out`. On anything but Ok, `why` says what is wrong in
// words fit for a log line or a content error ("is a FIFO, not a file").
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& why);

// Where a file really is: a chain of links is followed to its end (a link that points nowhere
// names the file to make). Players link their save into a synced folder; the link stays a link.
std::filesystem::path resolveLinks(const std::filesystem::path& file);

// A file opened for appending. open() never blocks (a FIFO with or without a reader, a device,
// a folder are refused) and creates the file when it is missing.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool open(const std::filesystem::path& path, std::string& why);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // The file's size as this writer left it, or -1 when it is not open.
    long long size() const;
    // Writes `data` whole or not at all: a write cut short (a full disk) is taken back, so the
    // file never ends in part of it and the next append starts on a fresh line.
    bool append(std::string_view data, std::string& why);

private:
    int fd_ = -1;
    long long size_ = 0;
};

struct ReplaceOptions {
    // The mode of a file that does not exist yet; an existing file keeps its own.
    mode_t newFileMode = 0644;
    // Runs once the new text is durable beside the target and before it takes the target's place;
    // the save store keeps its last good copy here. Gets the target's real path.
    std::function<void(const std::filesystem::path& target)> beforeRename;
};

// Replaces the contents of `file` with `text` so that a crash at any moment leaves the old file or
// the new one, whole: through links to their target, by way of a temporary of its own beside the
// target (created anew, so nothing already there under a similar name is followed or
// overwritten), synced, with the target's mode, renamed over the target, the folder synced.
// Returns false with `why` ("Read-only file system") and leaves the target as it was.
bool replaceFile(const std::filesystem::path& file, std::string_view text, std::string& why,
                 const ReplaceOptions& options = {});
// The temporaries replaceFile makes for a file named `fileName` start with this.
std::string replaceTemporaryPrefix(const std::string& fileName);

// An advisory lock on a folder, held while the object lives: one writer at a time for the files
// in it. The lock is on the folder itself, so nothing is added to it.
class FolderLock {
public:
    // Waits up to `seconds` for the folder; null with `why` when it cannot be had.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder, double seconds, std::string& why);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tb
