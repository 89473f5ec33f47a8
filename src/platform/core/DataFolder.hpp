#pragma once
// The data folder: where the player's progress (prefs.json), the analytics and the log are kept.
// Everything that writes there goes through here and SafeFile.hpp:
// - the folder is checked before it is used (an empty path or a file under its name is an error);
// - one game at a time uses it: an advisory lock on townbus.lock is held for the run, and a second
//   game is told which process holds it;
// - whether progress could be saved is kept here, for the window to show, for stderr, and for the
//   exit code of the run.
#include <filesystem>
#include <memory>
#include <string>

namespace tb {

class DataFolder {
public:
    static constexpr const char* kLockFile = "townbus.lock";

    // Why `dir` cannot be a data folder (it is empty, or names something that is not a folder),
    // or empty when it can be used or made.
    static std::string problemWith(const std::filesystem::path& dir);

    // The lock on a data folder, held while this lives. Within one process the same folder may be
    // locked more than once; it stays locked until the last holder goes.
    class Lock {
    public:
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        const std::filesystem::path& folder() const { return folder_; }

    private:
        friend class DataFolder;
        explicit Lock(std::filesystem::path folder) : folder_(std::move(folder)) {}
        std::filesystem::path folder_;
    };
    struct LockResult {
        std::unique_ptr<Lock> lock;  // null when the folder could not be locked
        long holder = 0;             // > 0: the process that has the folder
        std::string error;           // why, in words for the player
    };
    // Makes the folder if needed and locks it. Another game holding it gives `holder` and an
    // error naming the folder and that process; a folder that cannot be written at all gives an
    // error (and the save state shows it), and the game may still run without saving.
    static LockResult lock(const std::filesystem::path& dir);

    // ---- whether progress reaches the disk (any thread)

    struct SaveState {
        bool failing = false;  // the newest save of progress failed
        std::filesystem::path folder;
        std::string reason;  // "Read-only file system"
        int failures = 0;    // failed saves in this run
    };
    static SaveState saveState();
    // A save of progress into `folder` failed (`reason` in the system's words): the window shows
    // it, and the first failure after a good save is written to stderr.
    static void saveFailed(const std::filesystem::path& folder, const std::string& reason);
    // A save of progress into `folder` reached the disk; after a failure that is said on stderr.
    static void saved(const std::filesystem::path& folder);
    // Forgets the state (a store on another folder starts, or a test ends).
    static void clearSaveState();

    // A warning the player should see even without --verbose: into the log and onto stderr.
    static void warn(const std::string& text);
};

}  // namespace tb
