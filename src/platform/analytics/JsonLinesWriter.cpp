/*
 * Moves lines from any caller to disk through one queue and one detached thread, which the first
 * append() starts. The thread swaps out the whole queue, writes it without the lock, then reports
 * progress through a counter that flush() waits on. Queue, counters, flags and problems are shared
 * under one mutex; the open file belongs to the thread alone.
 */
#include "platform/analytics/JsonLinesWriter.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/SafeFile.hpp"

#include <chrono>

namespace tb {

namespace fs = std::filesystem;

struct JsonLinesWriter::Inner {
    struct Entry {
        fs::path file;
        std::string line;
    };
    std::mutex mutex;
    std::condition_variable wake, done;
    std::vector<Entry> queue;
    // Running totals, not the queue's length: a line taken into a batch still counts as pending
    // until `written` catches up.
    size_t queued = 0, written = 0;
    bool stop = false, finished = false;
    std::vector<std::string> problems;  // for the log, taken by flush() on the caller's thread
    bool started = false;

    void run() {
        std::unique_lock lock(mutex);
        fs::path openPath;
        AppendFile out;
        std::string openError;
        for (;;) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            // Stopping alone does not end the loop: lines queued before the stop are written
            // first.
            if (queue.empty() && stop) break;
            std::vector<Entry> batch;
            batch.swap(queue);
            // The disk work runs unlocked, so append() can keep queuing meanwhile.
            lock.unlock();
            std::vector<std::string> met;
            for (auto& e : batch) {
                // Neighbouring lines for one file share an open handle: a batch for A, A, B opens
                // twice. After a failed open the next line tries again.
                if (e.file != openPath || !out.isOpen()) {
                    openPath = e.file;
                    std::error_code ec;
                    fs::create_directories(e.file.parent_path(), ec);
                    if (!out.open(e.file, openError))
                        met.push_back("cannot write " + e.file.string() + ": " + openError);
                }
                if (!out.isOpen()) continue;
                // Checked before the append, so a file one byte short of 1048576 still takes a
                // whole line and ends above the limit; the line after that rotates it.
                if (out.size() >= kMaxFileBytes) {
                    // One old file is kept; the one before it goes.
                    out.close();
                    std::error_code ec;
                    // The rename replaces an existing rotated file. If it fails, the same file is
                    // opened again and the line still goes there.
                    fs::rename(e.file, rotatedName(e.file), ec);
                    if (ec) met.push_back("cannot rotate " + e.file.string() + ": " + ec.message());
                    if (!out.open(e.file, openError)) {
                        met.push_back("cannot write " + e.file.string() + ": " + openError);
                        continue;
                    }
                }
                std::string why;
                e.line += '\n';
                if (!out.append(e.line, why)) met.push_back("an event for " + e.file.string() + " is lost: " + why);
            }
            // Closed between batches, so a file moved away or removed meanwhile is made again.
            out.close();
            openPath.clear();
            lock.lock();
            // Lost lines count too, otherwise a flush waiting for them would run to its time
            // limit.
            written += batch.size();
            // Messages stay here until a flush takes them, so the cap bounds the list: with 18
            // kept and 5 new, 2 are added.
            for (auto& m : met)
                if (problems.size() < 20) problems.push_back(std::move(m));
            done.notify_all();
        }
        finished = true;
        done.notify_all();
    }
};

JsonLinesWriter::JsonLinesWriter() : inner_(std::make_shared<Inner>()) {}

JsonLinesWriter& JsonLinesWriter::shared() {
    static JsonLinesWriter w;
    return w;
}

fs::path JsonLinesWriter::rotatedName(const fs::path& file) {
    fs::path r = file;
    r += ".1";
    return r;
}

bool JsonLinesWriter::isRotatedName(const std::string& fileName, const std::string& of) {
    return fileName == of + ".1";
}

JsonLinesWriter::~JsonLinesWriter() {
    Inner& in = *inner_;
    std::unique_lock lock(in.mutex);
    if (!in.started) return;
    in.stop = true;
    in.wake.notify_all();
    // Regular files do not block, but a disk that hangs must not hang the exit with it: the
    // thread owns what it works on and ends on its own.
    in.done.wait_for(lock, std::chrono::seconds(3), [&] { return in.finished; });
}

void JsonLinesWriter::append(fs::path file, std::string line) {
    Inner& in = *inner_;
    {
        std::lock_guard lock(in.mutex);
        if (!in.started) {
            in.started = true;
            // The thread keeps the shared state alive for as long as it runs.
            std::thread([keep = inner_] { keep->run(); }).detach();
        }
        in.queue.push_back({std::move(file), std::move(line)});
        ++in.queued;
    }
    in.wake.notify_one();
}

bool JsonLinesWriter::flush(double seconds) {
    Inner& in = *inner_;
    std::vector<std::string> problems;
    bool all = true;
    {
        std::unique_lock lock(in.mutex);
        // Fixed at entry, so lines appended during the wait do not prolong it: with 5 queued and 3
        // written, it ends once `written` reaches 5.
        const size_t target = in.queued;
        if (in.started)
            all = in.done.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return in.written >= target || in.finished; });
        problems.swap(in.problems);
    }
    // Logged after the lock is released, so logging never holds up the writer or append().
    for (auto& p : problems) log("Analytics: " + p);
    if (!all) log("Analytics: the disk is slow; events still queued are written when it answers");
    return all;
}

}  // namespace tb
