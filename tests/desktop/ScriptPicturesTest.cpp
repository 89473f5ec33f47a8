// Scripts that picture the game's window with `screenshot FILE`: the command in each host, and
// the game end to end, a script playing parking level 1 with the autopilot and picturing it at
// the mission panel, mid-drive, in the bay and on the complete panel. The pictures must be real
// frames of the game: the window's size, full of detail, and each unlike the others.
#include "DesktopTestSupport.hpp"
#include "desktop/Screenshot.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tbtest;
namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;  // exit status, or -1
    std::string output;
};

// Runs townbus in `dir` with `args`, its output kept.
GameRun runGameIn(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all = {std::string(TB_BINARY_DIR) + "/townbus"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path log = dir / "output.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen(log.c_str(), "w", stderr)) _exit(126);
        dup2(fileno(stderr), fileno(stdout));
        setenv("ALSOFT_DRIVERS", "null", 1);  // these runs listen to nothing
        execv(argv[0], argv.data());
        _exit(127);
    }
    GameRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("townbus-pictures-" + std::to_string(getpid()));
    ScratchDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

std::vector<std::string> gameArgs(const ScratchDir& dir, const std::string& script) {
    return {"--script", script, "--content-dir", TB_SOURCE_CONTENT, "--data-dir", (dir.path / "data").string(),
            "--fresh-data"};
}

TEST(ScreenshotCommand, PicturesTheNextFrameInTheWindowAndIsANoteWithoutOne) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    struct Case {
        const char* what;
        bool headless;
        const char* command;
        int status;
        const char* said;      // in the output
        const char* picture;   // written, or null
    };
    const Case cases[] = {
        {"window", false, "screenshot shot.png", 0, "passed", "shot.png"},
        {"window, no such folder", false, "screenshot nowhere/shot.png", 1, "s.tbs:3: screenshot nowhere/shot.png: no folder nowhere", nullptr},
        {"headless", true, "screenshot shot.png", 0, "screenshot shot.png: not available without a window", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // The script's last line: the picture exists only if the command waits for its frame.
        dir.write("s.tbs", std::string("scene Showcase\nframes 3\n") + c.command + "\n");
        std::vector<std::string> args = gameArgs(dir, (dir.path / "s.tbs").string());
        if (c.headless) args.push_back("--headless");
        args.push_back("--verbose");  // the note is a log line: on the terminal only when asked
        const GameRun run = runGameIn(dir.path, args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        if (c.picture) {
            tb::Image8 img;
            std::string error;
            ASSERT_TRUE(tb::readPng((dir.path / c.picture).string(), img, error)) << error;
            EXPECT_EQ(img.width, 1280);
            EXPECT_EQ(dominant(meanColour(img, 700, 12, 9, 9)), 'b') << "the showcase's sky";
        } else {
            EXPECT_FALSE(fs::exists(dir.path / "shot.png"));
        }
    }
}

// Mean difference per channel between two pictures of one size.
double meanDifference(const tb::Image8& a, const tb::Image8& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// Runs one of the picture scripts of this folder in a scratch folder and reads back the pictures
// it wrote, in order: each must be a whole frame of the window holding more than `minColours`
// colours (a frame of the town or the showroom and its panels, not a blank one).
void takePictures(const std::string& script, const std::vector<std::string>& names, std::size_t minColours,
                  std::vector<tb::Image8>& shots) {
    ScratchDir dir;
    const GameRun run = runGameIn(dir.path, gameArgs(dir, std::string(TB_SOURCE_DIR) + "/tests/desktop/" + script));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        tb::Image8 img;
        std::string error;
        ASSERT_TRUE(tb::readPng((dir.path / name).string(), img, error)) << error;
        ASSERT_EQ(img.width, 1280);
        ASSERT_EQ(img.height, 720);
        std::set<std::uint32_t> colours;
        for (int y = 0; y < img.height; y += 4)
            for (int x = 0; x < img.width; x += 4) colours.insert(img.at(x, y) & 0xF0F0F0);
        EXPECT_GT(colours.size(), minColours);
        shots.push_back(std::move(img));
    }
}

// Every two of the pictures differ by more than `atLeast` per channel on average.
void expectAllUnlike(const std::vector<tb::Image8>& shots, const std::vector<std::string>& names, double atLeast) {
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(meanDifference(shots[i], shots[j]), atLeast) << names[i] << " looks like " << names[j];
}

TEST(ParkingPictures, ALevelOneRunIsPicturedAtItsFourMoments) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    const std::vector<std::string> names = {"parking-1-mission.png", "parking-1-driving.png", "parking-1-bay.png",
                                            "parking-1-complete.png"};
    std::vector<tb::Image8> shots;
    ASSERT_NO_FATAL_FAILURE(takePictures("parking_level1_pictures.tbs", names, 60, shots));
    for (size_t i = 0; i < shots.size(); ++i)
        for (const Rgb& corner : {meanColour(shots[i], 40, 360), meanColour(shots[i], 640, 360), meanColour(shots[i], 1240, 360)})
            EXPECT_GT(colourDistance(corner, {0, 0, 0}), 20) << names[i] << " is black: nothing drawn there";
    expectAllUnlike(shots, names, 8.0);
    // The mission panel is a near-white card in the middle of the screen.
    EXPECT_GT(coverage(shots[0], 300, 330, 60, 20, {238, 240, 242}, 18), 0.9);
}

TEST(MenuPictures, TheMenuIsPicturedFromThePrivacyNoticeToTheGarage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    const std::vector<std::string> names = {"menu-privacy.png", "menu-home.png", "menu-modes.png", "menu-levels.png",
                                            "menu-garage.png"};
    std::vector<tb::Image8> shots;
    ASSERT_NO_FATAL_FAILURE(takePictures("menu_pictures.tbs", names, 40, shots));
    expectAllUnlike(shots, names, 4.0);
    // The privacy notice is a near-white card in the middle; the home screen's play button is a
    // green one at the bottom right, and the garage's, on a bus not owned, a faded one there.
    EXPECT_GT(coverage(shots[0], 400, 430, 60, 20, {246, 246, 246}, 18), 0.9);
    const Rgb play = meanColour(shots[1], 1200, 640), fadedPlay = meanColour(shots[4], 1200, 640);
    EXPECT_GT(play.g, play.r + 60) << "green";
    EXPECT_GT(fadedPlay.r, play.r + 40) << "the garage's play button is faded on a bus not owned";
}

}  // namespace

namespace {

TEST(PickDropPictures, ALevelZeroRunIsPicturedAtItsFourMoments) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    const std::vector<std::string> names = {"pickdrop-0-crowd.png", "pickdrop-0-boarding.png", "pickdrop-0-seated.png",
                                            "pickdrop-0-dropoff.png"};
    std::vector<tb::Image8> shots;
    ASSERT_NO_FATAL_FAILURE(takePictures("pickdrop_level0_pictures.tbs", names, 60, shots));
    // The stop, the door camera at the door, and the street at the drop point are three views.
    EXPECT_GT(meanDifference(shots[0], shots[1]), 8.0);
    EXPECT_GT(meanDifference(shots[1], shots[3]), 8.0);
}

}  // namespace
