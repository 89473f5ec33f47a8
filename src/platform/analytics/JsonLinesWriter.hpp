#pragma once
// Appends JSON lines to files on a thread of its own, so a frame never waits for the disk.
//
// Each line reaches its file whole or not at all (a full disk never leaves half a line for the
// next one to be glued to), only regular files are written (a FIFO or a device under the name is
// refused without waiting), and a file that reaches kMaxFileBytes is rotated: it becomes
// <name>.1, replacing the one before, and a new file starts. Nothing the writer does can hold up
// the game's exit: flush() and the destructor wait a bounded time.
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tb {

class JsonLinesWriter {
public:
    static constexpr long long kMaxFileBytes = 1ll << 20;

    JsonLinesWriter();
    ~JsonLinesWriter();  // writes what is still queued, waiting a few seconds at most
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

    // Queues one line (without its newline) for `file`; returns at once.
    void append(std::filesystem::path file, std::string line);
    // Waits until every line queued so far is written, or `seconds` have passed; true when they
    // are. Problems the writer met since the last flush go to the log.
    bool flush(double seconds = 5.0);

    // The name a full file is rotated to.
    static std::filesystem::path rotatedName(const std::filesystem::path& file);
    static bool isRotatedName(const std::string& fileName, const std::string& of);

    // The writer the analytics share.
    static JsonLinesWriter& shared();

private:
    struct Inner;
    std::shared_ptr<Inner> inner_;  // shared with the thread, which may outlive a writer stuck on a disk
};

}  // namespace tb
