// The desktop tests need an X display. Without one, the program runs itself again under a
// virtual one (xvfb-run) so CTest needs no wrapper; if xvfb-run is missing, tests that need a
// window skip and say why.
#include "app/Registration.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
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
    if (!haveDisplay && !listingOnly(argc, argv) && !std::getenv("TB_XVFB_CHILD")) {
        if (onPath("xvfb-run")) {
            setenv("TB_XVFB_CHILD", "1", 1);
            std::vector<char*> args;
            static char xvfb[] = "xvfb-run", autoNum[] = "-a", server[] = "-s",
                        screen[] = "-screen 0 1280x720x24";
            args = {xvfb, autoNum, server, screen};
            for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
            args.push_back(nullptr);
            execvp("xvfb-run", args.data());
            std::perror("xvfb-run");
        } else {
            std::fprintf(stderr,
                         "test_desktop: no DISPLAY and no xvfb-run on PATH; tests that need a window "
                         "will be skipped (install the xvfb package)\n");
        }
    }
    // The audio tests choose their own OpenAL output; the rest must never wait on a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path audioDir = useWaveFileAudio();
    tb::registerAll();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(audioDir, ec);
    return result;
}
