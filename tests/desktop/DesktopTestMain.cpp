// The desktop tests need an X display. Without one, the program starts a virtual screen of its
// own (Xvfb) so CTest needs no wrapper; if Xvfb is missing, tests that need a window skip and say
// why. Xvfb picks a free display number itself and tells it through a pipe, so test programs
// started side by side never take the same one and can run in parallel.
#include "app/Registration.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
    return false;
}

// Starts Xvfb on a display number of its choosing and points DISPLAY at it; returns its process
// id, or -1. It goes when this process does, however this process ends.
pid_t startVirtualScreen() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);  // the tests already ended
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    // Xvfb writes the number once it takes connections.
    std::string number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

// OpenAL Soft writes what it would play into a WAV file in a folder of this process, so sound
// tests can listen and no test ever waits on a sound card. OpenAL reads this once per process.
std::filesystem::path useWaveFileAudio() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("townbus-desktop-test-" + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path wave = dir / "out.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n"
                           "output-limiter = false\ndither = false\n[wave]\nfile = "
                        << wave.string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("TB_TEST_WAVE_FILE", wave.c_str(), 1);
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    bool haveDisplay = display && *display;
    pid_t screen = -1;
    if (!haveDisplay && !listingOnly(argc, argv)) {
        if (!onPath("Xvfb"))
            std::fprintf(stderr,
                         "test_desktop: no DISPLAY and no Xvfb on PATH; tests that need a window "
                         "will be skipped (install the xvfb package)\n");
        else if ((screen = startVirtualScreen()) < 0)
            std::fprintf(stderr, "test_desktop: Xvfb did not start; tests that need a window will be skipped\n");
    }
    // The audio tests choose their own OpenAL output; the rest must never wait on a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path audioDir = useWaveFileAudio();
    tb::registerAll();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(audioDir, ec);
    if (screen > 0) {
        kill(screen, SIGTERM);
        waitpid(screen, nullptr, 0);
    }
    return result;
}
