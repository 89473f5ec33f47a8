#pragma once
// Appends JSON lines to files on a thread of its own, so a frame never waits for the disk.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tb {

class JsonLinesWriter {
public:
    JsonLinesWriter() = default;
    ~JsonLinesWriter();  // writes what is still queued
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

    // Queues one line (without its newline) for `file`; returns at once.
    void append(std::filesystem::path file, std::string line);
    // Waits until every line queued so far is written.
    void flush();

    // The writer the analytics share.
    static JsonLinesWriter& shared();

private:
    void run();
    struct Entry {
        std::filesystem::path file;
        std::string line;
    };
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<Entry> queue_;
    size_t queued_ = 0, written_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace tb
