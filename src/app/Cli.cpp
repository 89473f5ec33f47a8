#include "app/Cli.hpp"

#include "app/FreshData.hpp"
#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/LerpTool.hpp"
#include "app/Registration.hpp"
#include "app/ReplayCommand.hpp"
#include "app/ScenarioHooks.hpp"
#include "app/ScenarioRunner.hpp"
#include "app/ScenesByName.hpp"
#include "platform/ads_sdk/MobileAds.hpp"
#include "platform/analytics/RemoteAnalytics.hpp"
#include "platform/core/DataFolder.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/device/Application.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <CLI/CLI.hpp>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

namespace tb {

namespace {

// A command line the game cannot run: one line naming what is wrong, a pointer to --help, exit 2.
int usageError(const std::string& what) {
    std::fprintf(stderr, "townbus: %s\nRun \"townbus --help\" to see the options.\n", what.c_str());
    return kUsageExit;
}

int checkContent(const std::string& dirArg) {
    const std::filesystem::path dir = dirArg.empty() ? Paths::contentDir() : std::filesystem::path(dirArg);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "check-content: %s is not a folder\n", dir.string().c_str());
        return 2;
    }
    Paths::setContentDir(dir);
    registerAll();
    ContentLibrary lib(dir);
    auto problems = checkScenesByName(lib);
    for (auto& p : lib.check()) problems.push_back(std::move(p));
    for (auto& p : problems) std::fprintf(stderr, "%s\n", p.text().c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "check-content: %zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s",
                     dir.string().c_str());
        return 1;
    }
    std::printf("check-content: %zu scenes and %zu templates in %s are fine\n", lib.sceneNames().size(),
                lib.templateNames().size(), dir.string().c_str());
    return 0;
}

// The log of this run goes to townbus.log in the data folder; the previous run's is kept beside
// it as townbus.log.old. A folder that cannot be written only loses the file, never the game.
void openLogFile(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const auto file = dataDir / "townbus.log";
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, dataDir / "townbus.log.old", ec);
    Log::setFile(file.string());
}

// No folder the game looks in holds its content: say where it looked and how to point it there.
int reportMissingContent() {
    std::string tried;
    for (const auto& p : Paths::contentCandidates()) tried += "\n  " + p.string();
    std::fprintf(stderr,
                 "townbus: cannot find the game's content (a folder holding scenes/); looked in:%s\n"
                 "Give the folder with --content-dir or TOWNBUS_CONTENT_DIR.\n",
                 tried.c_str());
    return 1;
}

// SIGTERM, SIGINT and SIGHUP end a run the way closing the window does: the frame loop stops at the
// next frame and the game saves before it exits. Installed for the run, put back after it.
class StopSignals {
public:
    StopSignals() {
        g_received = 0;
        struct sigaction sa {};
        sa.sa_handler = [](int sig) { g_received = sig; };
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &previous_[i]);
    }
    ~StopSignals() {
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    static int received() { return g_received; }

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static inline volatile std::sig_atomic_t g_received = 0;
    struct sigaction previous_[3]{};
};

// Why a picture cannot be written at `file`, or empty when it can be tried.
std::string screenshotProblem(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return "it is a folder; name the PNG file to write in it";
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return "there is no folder " + folder.string() + " to write it in";
    return {};
}

}  // namespace

int runCli(int argc, char** argv, WindowRunner windowRunner) {
    CLI::App app{"Town Bus: drive the town's bus, park it, pick up and drop off passengers.", "townbus"};
    app.set_version_flag("--version", std::string("townbus ") + TB_VERSION);
    bool headless = false, fullscreen = false, freshData = false, quiet = false, verbose = false;
    std::string script, startScene = "Splash", dataDir, contentDir, screenshot;
    std::string seedText;
    unsigned long long seed = 0;
    int frames = 0;

    // ---- what a player uses
    app.add_flag("--fullscreen", fullscreen, "Open the window full screen (for this run; the settings keep their own)");
    int windowWidth = 1280, windowHeight = 720;
    bool windowSizeGiven = false;
    app.add_option_function<std::string>(
           "--window-size",
           [&](const std::string& text) {
               // WIDTHxHEIGHT, each 320 to 7680: "1024x768".
               const size_t x = text.find('x');
               auto part = [](std::string_view p, int& out) {
                   auto r = std::from_chars(p.data(), p.data() + p.size(), out);
                   return !p.empty() && r.ec == std::errc() && r.ptr == p.data() + p.size() && out >= 320 &&
                       out <= 7680;
               };
               if (x == std::string::npos || !part(std::string_view(text).substr(0, x), windowWidth) ||
                   !part(std::string_view(text).substr(x + 1), windowHeight))
                   throw CLI::ValidationError("--window-size",
                                              "expected WIDTHxHEIGHT, each from 320 to 7680, got \"" + text + "\"");
               windowSizeGiven = true;
           },
           "The window's size as WIDTHxHEIGHT for this run (default: as last set in the game, or 1280x720)")
        ->type_name("WxH");
    app.add_option("--data-dir", dataDir, "Where saved progress and analytics go (default $XDG_DATA_HOME/townbus)");
    std::string language;
    std::vector<std::string> languageCodes;
    for (const auto& l : i18n::languages()) languageCodes.emplace_back(l.code);
    app.add_option("--language", language,
                   "The language of this run (en, de, fr, es, ru, or pseudo: every text longer and accented), "
                   "whatever the setting says; the setting itself defaults to the system's locale")
        ->check(CLI::IsMember(languageCodes));
    app.add_flag("--verbose", verbose,
                 "Also echo the game's log to the terminal (it always goes to townbus.log in the data folder)");
    app.add_flag("--quiet", quiet, "Echo nothing of the log to the terminal, even with --verbose");

    // ---- tests, scripts and content
    app.add_flag("--headless", headless,
                 "Run without a window or sound, with a fixed 1/60 s frame, as fast as possible")
        ->group(kTestingOptions);
    app.add_option("--script", script, "Run a scenario script; the exit code tells whether it passed")
        ->check(CLI::ExistingFile)
        ->group(kTestingOptions);
    std::vector<std::string> scriptArgs;
    app.add_option("--script-arg", scriptArgs, "NAME=VALUE: the script's ${NAME} reads VALUE (may be given again)")
        ->check([](const std::string& arg) -> std::string {
            const size_t eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            const bool named = !name.empty() &&
                std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; });
            if (eq == std::string::npos || !named)
                return "expected NAME=VALUE, NAME of letters, digits and _, got \"" + arg + "\"";
            // A value is data for one word or text of the script: it cannot hold what no line can.
            if (std::any_of(arg.begin() + long(eq), arg.end(),
                            [](unsigned char ch) { return ch < 0x20 || ch == 0x7f; }))
                return name + ": a value is one word or text of the script, on one line, without control characters";
            return {};
        })
        ->group(kTestingOptions);
    app.add_option("--start-scene", startScene, "The first scene to open")
        ->capture_default_str()
        ->group(kTestingOptions);
    app.add_option("--content-dir", contentDir, "Where scenes, templates, sprites and sounds are read from")
        ->group(kTestingOptions);
    // Read as text: the library would take "-1" as the largest seed and cut seeds past 64 bits.
    auto* seedOpt =
        app.add_option("--seed", seedText, "Seed for every random draw, to repeat a run exactly (0 to 2^64-1)")
            ->check([&seed](const std::string& text) -> std::string {
                const char* end = text.data() + text.size();
                auto r = std::from_chars(text.data(), end, seed);
                if (text.empty() || r.ec != std::errc() || r.ptr != end)
                    return "expected a whole number from 0 to 18446744073709551615, got \"" + text + "\"";
                return {};
            })
            ->group(kTestingOptions);
    app.add_option("--screenshot", screenshot, "Write a PNG of frame --frames and exit")->group(kTestingOptions);
    app.add_option("--frames", frames, "Frames to run (with --screenshot: the frame to capture)")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()).description("at least 1"))
        ->group(kTestingOptions);
    app.add_flag("--fresh-data", freshData, "Start from an empty data folder (for tests)")->group(kTestingOptions);

    // ---- the simulated ad network and the device the game believes it runs on
    double adsFill = -1, adsLatency = -1, adsInitDelay = -1, rewardedLength = -1, interstitialCountdown = -1;
    bool adsOffline = false, offline = false;
    std::string adsViewer, deviceModel, androidApi, remoteDeps;
    int deviceMemory = -1;
    app.add_option("--ads-fill", adsFill, "Share of ad loads that bring an ad, 0 to 1 (default 0.9)")
        ->check(CLI::Range(0.0, 1.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-latency", adsLatency, "Seconds every ad load takes (default 0.35 to 1.2)")
        ->check(CLI::Range(0.0, 60.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-init-delay", adsInitDelay, "Seconds the ads SDK takes to initialise (default 0.8)")
        ->check(CLI::Range(0.0, 60.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-rewarded-length", rewardedLength, "Seconds a rewarded video plays (default 15)")
        ->check(CLI::Range(0.0, 600.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-countdown", interstitialCountdown, "Seconds before an interstitial can be closed (default 5)")
        ->check(CLI::Range(0.0, 600.0))
        ->group(kSimulationOptions);
    app.add_flag("--ads-offline", adsOffline, "The ad servers cannot be reached: every load fails with a network error")
        ->group(kSimulationOptions);
    app.add_option("--ads-viewer", adsViewer,
                   "Who closes full-screen ads: player, watch (to the end) or skip (default: player in the window, "
                   "watch otherwise)")
        ->check(CLI::IsMember({"player", "watch", "skip"}))
        ->group(kSimulationOptions);
    app.add_flag("--offline", offline, "The device has no network at all (implies --ads-offline)")
        ->group(kSimulationOptions);
    app.add_option("--device-model", deviceModel, "The device model name the game reads")->group(kSimulationOptions);
    app.add_option("--device-memory", deviceMemory, "The device's system memory in MB")
        ->check(CLI::Range(0, 1 << 30))
        ->group(kSimulationOptions);
    std::optional<int> androidApiLevel = 34;
    app.add_option("--android-api", androidApi,
                   "The Android API level the bridge reports, or \"none\" for a failing read (default 34)")
        ->check([&androidApiLevel](const std::string& text) -> std::string {
            if (text == "none") {
                androidApiLevel.reset();
                return {};
            }
            int level = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), level);
            if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
                return "expected a number or \"none\", got \"" + text + "\"";
            androidApiLevel = level;
            return {};
        })
        ->group(kSimulationOptions);
    app.add_option("--remote-analytics-deps", remoteDeps,
                   "What the remote analytics dependency check reports: available or missing")
        ->check(CLI::IsMember({"available", "missing"}))
        ->group(kSimulationOptions);

    std::string checkDir;
    auto* check = app.add_subcommand("check-content", "Check every scene and template and the game's authoring rules");
    check->add_option("DIR", checkDir, "The content folder (default: the game's)");
    LerpToolArgs lerpArgs;
    auto* lerp = addLerpCommand(app, lerpArgs);
    ReplayArgs replayArgs;
    auto* replay = addReplayCommand(app, replayArgs);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version print what they were asked for and end the run well.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        return usageError(e.what());
    }
    // An empty path would fall back to the player's own folder, the very one a test means to spare.
    if (app.count("--data-dir") > 0 && dataDir.empty())
        return usageError("--data-dir: the data folder must be named; it is empty");
    if (!screenshot.empty())
        if (std::string why = screenshotProblem(screenshot); !why.empty())
            return usageError("--screenshot " + screenshot + ": " + why);
    if (!contentDir.empty()) Paths::setContentDir(contentDir);
    else if (!(*check && !checkDir.empty()) && !Paths::findContentDir()) return reportMissingContent();
    if (*check) return checkContent(checkDir);
    if (*lerp) return runLerpTool(lerpArgs, contentDir);
    if (*replay) {
        Log::setEcho(verbose && !quiet);
        return runReplayCommand(replayArgs, headless || !windowRunner, replayViewer());
    }
    // The data folder: checked, locked for the whole run, and only then perhaps emptied.
    const std::filesystem::path dataFolder = dataDir.empty() ? Paths::dataDir() : std::filesystem::path(dataDir);
    if (std::string why = DataFolder::problemWith(dataFolder); !why.empty()) {
        return usageError("--data-dir: " + why);
    }
    auto windowRun = [&] {
        WindowRun run;
        run.fullscreen = fullscreen;
        run.sizeGiven = windowSizeGiven;
        run.width = windowWidth;
        run.height = windowHeight;
        run.screenshotFile = screenshot;
        run.frames = frames;
        run.contentDir = Paths::contentDir().string();
        return run;
    };
    // The device's language is the system locale's; a script runs in English unless it chooses,
    // so what it reads never depends on the machine it runs on.
    i18n::Language::setSystem(script.empty() ? i18n::Language::fromEnvironment() : "en");
    DataFolder::LockResult locked = DataFolder::lock(dataFolder);
    if (locked.holder > 0) {
        std::fprintf(stderr, "townbus: %s\n", locked.error.c_str());
        if (!headless && windowRunner && script.empty()) {
            // The player who started it from a desktop sees why nothing opened.
            Engine bare;
            i18n::Language::use(i18n::Language::system());
            WindowRun run = windowRun();
            run.notice = tr(N_("Town Bus is already running"));
            std::string detail = locked.error;
            if (!detail.empty()) detail[0] = char(std::toupper((unsigned char)detail[0]));
            run.noticeDetail =
                trf(N_("{0}. Close that game first, or start this one with another --data-dir."), {detail});
            windowRunner(bare, run);
        }
        return kDataFolderInUseExit;
    }
    if (!locked.lock && !DataFolder::saveState().failing) DataFolder::warn(locked.error);
    if (freshData) {
        // Only the game's own files go; a folder that holds anything else is left as it is.
        std::string why;
        if (!clearGameData(dataFolder, why)) {
            std::fprintf(stderr, "townbus: --fresh-data: %s\n", why.c_str());
            return 2;
        }
        freshData = false;
    }
    StopSignals stopSignals;

    Log::setEcho(verbose && !quiet);
    Log::setVerbose(verbose && !quiet);
    {
        ads::NetworkSettings& net = ads::MobileAds::defaultSettings();
        if (adsFill >= 0) net.fillRate = adsFill;
        if (adsLatency >= 0) net.latencyMin = net.latencyMax = adsLatency;
        if (adsInitDelay >= 0) net.initDelay = adsInitDelay;
        if (rewardedLength >= 0) net.rewardedLength = rewardedLength;
        if (interstitialCountdown >= 0) net.interstitialCountdown = interstitialCountdown;
        if (adsOffline || offline) net.reachable = false;
        if (seedOpt->count() > 0) net.seed = seed;
        const bool window = !headless && windowRunner && script.empty();
        const std::string viewer = adsViewer.empty() ? (window ? "player" : "watch") : adsViewer;
        net.viewer = viewer == "player" ? ads::NetworkSettings::Viewer::Player
            : viewer == "skip"          ? ads::NetworkSettings::Viewer::Skip
                                        : ads::NetworkSettings::Viewer::Watch;
        if (remoteDeps == "missing") RemoteAnalytics::setDependencyResult(DependencyStatus::UnavailableMissing);
    }
    GameOptions opts;
    opts.language = language;
    opts.dataDir = dataDir;
    opts.contentDir = contentDir;
    opts.seed = seed;
    opts.seedGiven = seedOpt->count() > 0;
    opts.freshData = freshData;
    Game game(opts);
    // What the device reports belongs to the game's engine.
    if (offline) DeviceInfo::setInternetReachability(NetworkReachability::NotReachable);
    if (!deviceModel.empty()) DeviceInfo::setDeviceModel(deviceModel);
    if (deviceMemory >= 0) DeviceInfo::setSystemMemorySize(deviceMemory);
    if (!androidApi.empty()) AndroidBridge::setApiLevel(androidApiLevel);
    openLogFile(Paths::dataDir());

    std::unique_ptr<ScenarioRunner> runner;
    if (!script.empty()) {
        runner = std::make_unique<ScenarioRunner>(game.engine());
        for (const std::string& arg : scriptArgs) {
            const size_t eq = arg.find('=');  // checked while the command line was read
            runner->setArgument(arg.substr(0, eq), arg.substr(eq + 1));
        }
        if (!runner->load(script)) {
            std::fprintf(stderr, "%s\n", runner->error().c_str());
            return 1;
        }
    }
    try {
        game.start(startScene);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "townbus: the content is broken:\n%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "townbus: cannot open the first scene: %s\n", e.what());
        return 2;
    }

    int code = 0;
    std::string crash;
    auto beforeFrame = [&]() -> bool {
        if (int sig = StopSignals::received()) {
            // As closing the window does: the frame loop ends and what is left is saved.
            logf("townbus: {}, saving and quitting", sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP");
            return false;
        }
        if (runner && !runner->step()) return false;
        if (auto& hook = ScenarioHooks::beforeFrame()) hook();
        return true;
    };
    try {
        if (headless || !windowRunner) {
            if (!headless) std::fprintf(stderr, "townbus: this build has no window; running headless\n");
            HeadlessHost::run(game.engine(), beforeFrame, !runner && frames > 0 ? frames : -1);
        } else {
            WindowRun run = windowRun();
            run.beforeFrame = beforeFrame;
            run.scripted = runner != nullptr;
            code = windowRunner(game.engine(), run);
        }
        if (code == kWindowExit) {
            game.shutdown();
            Log::setFile({});
            return code;  // the window runner said why on stderr
        }
    } catch (const ContentError& e) {
        crash = std::string("the content is broken:\n") + e.what();
    } catch (const std::exception& e) {
        crash = e.what();
    }
    const bool saved = game.shutdown();
    Log::setFile({});
    if (!crash.empty()) {
        std::fprintf(stderr, "townbus: %s\n", crash.c_str());
        return 2;
    }
    if (!saved) {
        const DataFolder::SaveState state = DataFolder::saveState();
        std::fprintf(stderr,
                     "townbus: progress could not be saved in %s: %s; what was played since the last save is lost\n",
                     state.folder.string().c_str(), state.reason.c_str());
        return kProgressLostExit;
    }
    if (runner) {
        if (runner->failed()) {
            std::fprintf(stderr, "%s\n", runner->error().c_str());
            return 1;
        }
        if (!runner->finished()) {
            std::fprintf(stderr, "%s: the game ended before the script did\n", script.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s: passed\n", script.c_str());
        return 0;
    }
    return code;
}

}  // namespace tb
