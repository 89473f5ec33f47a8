// Scripts that picture the game's window with `screenshot FILE`: the command in each host, and
// the game end to end, a script playing parking level 1 with the autopilot and picturing it at
// the mission panel, mid-drive, in the bay and on the complete panel. The pictures must be real
// frames of the game: the window's size, full of detail, and each unlike the others.
#include "DesktopTestSupport.hpp"
#include "desktop/Screenshot.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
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
    return {"--script",    script, "--content-dir", TB_SOURCE_CONTENT, "--data-dir", (dir.path / "data").string(),
            "--fresh-data"};
}

TEST(ScreenshotCommand, PicturesTheNextFrameInTheWindowAndIsANoteWithoutOne) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    struct Case {
        const char* what;
        bool headless;
        const char* command;
        int status;
        const char* said;     // in the output
        const char* picture;  // written, or null
    };
    const Case cases[] = {
        {"window", false, "screenshot shot.png", 0, "passed", "shot.png"},
        {"window, no such folder", false, "screenshot nowhere/shot.png", 1,
         "s.tbs:3: screenshot nowhere/shot.png: no folder nowhere", nullptr},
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
        for (const Rgb& corner :
             {meanColour(shots[i], 40, 360), meanColour(shots[i], 640, 360), meanColour(shots[i], 1240, 360)})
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

namespace {

// The ads as the window draws them, at 1280 x 720: the banner is 320 x 50 units of a screen 411
// units tall (561 x 88 pixels), the medium rectangle 300 x 250 (525 x 438); each backdrop reaches
// 30 pixels wider and 15 higher, inwards.
TEST(AdsPictures, EachAdLooksAsItShouldAndLeavesThePlayersButtonsUncovered) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the game's window";
    ScratchDir dir;
    std::vector<std::string> args = gameArgs(dir, std::string(TB_SOURCE_DIR) + "/tests/desktop/ads_pictures.tbs");
    for (const char* a : {"--ads-fill", "1", "--ads-rewarded-length", "3", "--ads-countdown", "2"}) args.push_back(a);
    const GameRun run = runGameIn(dir.path, args);
    ASSERT_EQ(run.status, 0) << run.output;
    auto load = [&](const char* name) {
        tb::Image8 img;
        std::string error;
        EXPECT_TRUE(tb::readPng((dir.path / name).string(), img, error)) << error;
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);
        return img;
    };
    // The creatives' backgrounds: banners (tractor, ferry, plough) and full-screen ads (ferry,
    // tractor, taxi).
    const Rgb bannerSkies[] = {{140, 204, 115}, {179, 219, 242}, {217, 230, 247}};
    const Rgb fullSkies[] = {{31, 77, 128}, {51, 107, 56}, {51, 51, 71}};
    auto oneOf = [](Rgb c, const auto& skies) {
        for (const Rgb& s : skies)
            if (colourDistance(c, s) < 24) return true;
        return false;
    };
    auto dark = [](Rgb c) { return c.r < 60 && c.g < 60 && c.b < 70; };
    const Rgb gold{255, 197, 58}, green{39, 174, 96}, navy{29, 53, 87}, white{255, 255, 255};

    for (const char* name : {"ads-menu-banner.png", "ads-driving-banner.png"}) {
        SCOPED_TRACE(name);
        const tb::Image8 img = load(name);
        if (img.width != 1280) continue;
        // The banner at the top, in the middle, its backdrop round its sides and under it.
        EXPECT_TRUE(oneOf(meanColour(img, 880, 70, 10, 10), bannerSkies)) << meanColour(img, 880, 70, 10, 10);
        EXPECT_TRUE(oneOf(meanColour(img, 800, 82, 6, 6), bannerSkies)) << meanColour(img, 800, 82, 6, 6);
        for (auto [x, y] : {std::pair{352, 50}, {928, 50}, {640, 96}})
            EXPECT_TRUE(dark(meanColour(img, x, y, 5, 5)))
                << "the backdrop at " << x << ", " << y << ": " << meanColour(img, x, y, 5, 5);
        EXPECT_FALSE(dark(meanColour(img, 640, 130, 20, 10))) << "the backdrop ends under the banner";
    }
    {
        // The driving HUD beside the banner: the pause button in its corner and the turn-hint's
        // place under the banner are the game's, not the ad's.
        const tb::Image8 img = load("ads-driving-banner.png");
        if (img.width == 1280) {
            EXPECT_LT(colourDistance(meanColour(img, 40, 67, 3, 3), navy), 30) << "the pause button";
            EXPECT_LT(colourDistance(meanColour(img, 40, 253, 3, 3), navy), 30) << "the camera button";
        }
    }
    {
        SCOPED_TRACE("ads-interstitial.png");
        const tb::Image8 img = load("ads-interstitial.png");
        if (img.width == 1280) {
            EXPECT_TRUE(oneOf(meanColour(img, 100, 400, 20, 20), fullSkies)) << meanColour(img, 100, 400, 20, 20);
            EXPECT_TRUE(oneOf(meanColour(img, 1180, 600, 20, 20), fullSkies)) << "the whole screen is the ad's";
            EXPECT_LT(colourDistance(meanColour(img, 24, 30, 3, 3), gold), 30) << "marked as an advertisement";
            EXPECT_TRUE(dark(meanColour(img, 925, 57, 5, 5))) << "the countdown";
            EXPECT_TRUE(oneOf(meanColour(img, 1216, 136, 10, 10), fullSkies)) << "no close button during the countdown";
        }
    }
    {
        SCOPED_TRACE("ads-rewarded.png");
        const tb::Image8 img = load("ads-rewarded.png");
        if (img.width == 1280) {
            EXPECT_TRUE(oneOf(meanColour(img, 100, 400, 20, 20), fullSkies)) << meanColour(img, 100, 400, 20, 20);
            EXPECT_LT(colourDistance(meanColour(img, 24, 30, 3, 3), gold), 30) << "marked as an advertisement";
            EXPECT_TRUE(dark(meanColour(img, 1200, 136, 4, 4))) << "closing early is offered (and forfeits the reward)";
            // The progress bar fills from the left as the video plays.
            EXPECT_LT(colourDistance(meanColour(img, 120, 692, 6, 4), gold), 40) << "watched so far";
            EXPECT_GT(colourDistance(meanColour(img, 1160, 692, 6, 4), gold), 60) << "still to watch";
        }
    }
    {
        SCOPED_TRACE("ads-pause-native.png");
        const tb::Image8 img = load("ads-pause-native.png");
        if (img.width == 1280) {
            // The medium rectangle in the bottom-left corner with its backdrop, the house banner at
            // the top, and the pause card's buttons at the right, each its own colour.
            EXPECT_TRUE(oneOf(meanColour(img, 25, 500, 10, 10), bannerSkies)) << meanColour(img, 25, 500, 10, 10);
            EXPECT_TRUE(dark(meanColour(img, 540, 500, 5, 5))) << "the native banner's backdrop";
            EXPECT_LT(colourDistance(meanColour(img, 700, 108, 5, 3), white), 20) << "the house banner";
            EXPECT_LT(colourDistance(meanColour(img, 935, 400, 5, 5), green), 30) << "RESUME";
            EXPECT_LT(colourDistance(meanColour(img, 935, 507, 5, 5), Rgb{242, 158, 56}), 30) << "RESTART";
            EXPECT_LT(colourDistance(meanColour(img, 935, 613, 5, 5), Rgb{61, 139, 219}), 30) << "HOME";
        }
    }
    {
        SCOPED_TRACE("ads-house.png");
        const tb::Image8 img = load("ads-house.png");
        if (img.width == 1280) {
            // Where ads cannot run: the house banner at the top and the house panel in the native
            // banner's corner, both marked as ads, the pause card untouched beside them.
            EXPECT_LT(colourDistance(meanColour(img, 700, 108, 5, 3), white), 20) << "the house banner";
            EXPECT_LT(colourDistance(meanColour(img, 992, 34, 2, 2), gold), 30) << "its AD badge";
            EXPECT_LT(colourDistance(meanColour(img, 30, 690, 5, 5), white), 20) << "the house panel";
            EXPECT_LT(colourDistance(meanColour(img, 24, 428, 2, 2), gold), 30) << "its AD badge";
            EXPECT_TRUE(dark(meanColour(img, 540, 500, 5, 5)) ||
                        colourDistance(meanColour(img, 540, 500, 5, 5), white) > 40)
                << "no native banner";
            EXPECT_LT(colourDistance(meanColour(img, 935, 400, 5, 5), green), 30) << "RESUME";
        }
    }
}

}  // namespace
