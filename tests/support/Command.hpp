#pragma once
// Runs the built townbus (or any command) as a user's shell would, for tests of the command line.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tbtest {

struct CommandResult {
    int code = -1;  // the exit code; -1 when killed by a signal
    int signal = 0;
    std::string output;  // stdout and stderr together
};

// `timeout` turns a run that would go on for ever into exit code 124 instead of a hung test.
inline CommandResult runCommand(const std::string& command, int seconds = 60) {
    const std::string cmd = "timeout " + std::to_string(seconds) + " " + command + " 2>&1 </dev/null";
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int status = pclose(p);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

inline std::string townbusExe() { return std::string(TB_BINARY_DIR) + "/townbus"; }

inline CommandResult townbus(const std::string& args, int seconds = 60) {
    return runCommand(townbusExe() + " " + args, seconds);
}

// A townbus started in the background, its output going to `outputFile`.
struct Spawned {
    pid_t pid = -1;
    std::string outputFile;

    // Waits for it to end: its exit code, or -(signal) when a signal ended it.
    int wait() {
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1000;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    std::string output() const {
        std::ifstream in(outputFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    ~Spawned() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
};

inline void spawnTownbus(Spawned& s, const std::vector<std::string>& args, const std::string& outputFile) {
    std::vector<std::string> argv{townbusExe()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    for (auto& a : argv) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    s.outputFile = outputFile;
    if (posix_spawn(&s.pid, argv[0].c_str(), &fa, nullptr, ptrs.data(), environ) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
}

// Waits up to `seconds` for `ready` to hold; false when it never did.
template <class F>
bool waitFor(F ready, double seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tbtest
