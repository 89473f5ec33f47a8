/*
 * Moves lines from callers to files through one queue under a mutex. append() adds to the queue
 * and wakes run(), which swaps the whole queue out and writes it with the mutex released; flush()
 * compares the running totals queued_ and written_ to know when its lines are done.
 */
#include "platform/analytics/JsonLinesWriter.hpp"

#include "platform/core/Log.hpp"

#include <fstream>

namespace tb {

JsonLinesWriter& JsonLinesWriter::shared() {
    static JsonLinesWriter w;
    return w;
}

JsonLinesWriter::~JsonLinesWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void JsonLinesWriter::append(std::filesystem::path file, std::string line) {
    {
        std::lock_guard lock(mutex_);
        // The thread starts with the first line, so an unused writer has none and flush() returns
        // at once.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        queue_.push_back({std::move(file), std::move(line)});
        ++queued_;
    }
    wake_.notify_one();
}

void JsonLinesWriter::flush() {
    std::unique_lock lock(mutex_);
    const size_t target = queued_;
    done_.wait(lock, [&] { return written_ >= target || !thread_.joinable(); });
}

void JsonLinesWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        // Stops only on an empty queue, so the destructor's join waits for the remaining lines.
        if (queue_.empty() && stop_) return;
        std::vector<Entry> batch;
        batch.swap(queue_);
        lock.unlock();
        // One open per file and batch, lines in the order they came.
        std::filesystem::path open;
        std::ofstream out;
        for (auto& e : batch) {
            // Reopens when the file differs from the previous line's: A, A, B opens twice, A, B, A
            // three times.
            if (e.file != open) {
                out.close();
                std::error_code ec;
                std::filesystem::create_directories(e.file.parent_path(), ec);
                out.open(e.file, std::ios::app);
                open = e.file;
                if (!out) log("Analytics: cannot write " + e.file.string());
            }
            if (out) out << e.line << '\n';
        }
        out.close();
        lock.lock();
        written_ += batch.size();
        done_.notify_all();
    }
}

}  // namespace tb
