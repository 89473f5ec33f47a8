#include "app/Cli.hpp"

#include "app/CliCommands.hpp"
#include "app/FreshData.hpp"
#include "app/Game.hpp"
#include "app/HeadlessHost.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "app/scenario/ScenarioRunner.hpp"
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

// The log of this run goes to townbus.log in the data folder; the previous run's is kept beside
// it as townbus.log.old. A folder that cannot be written only loses the file, never the game.
void openLogFile(const std::filesystem::path& dataDir) {
    // Each file system call below reports its failure through ec instead of throwing, which is
    // what keeps an unwritable folder from ending the run.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const auto file = dataDir / "townbus.log";
    // The rename replaces an older townbus.log.old, so one previous log is kept. It must come
    // before setFile, which would otherwise take up the name while the old log still has it.
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, dataDir / "townbus.log.old", ec);
    Log::setFile(file.string());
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

// What the options of a run of the game set: the player's, and those of tests and scripts.
struct RunOptions {
    bool headless = false, fullscreen = false, freshData = false, quiet = false, verbose = false;
    std::string script, startScene = "Splash", dataDir, contentDir, screenshot, language;
    std::vector<std::string> scriptArgs;
    std::string seedText;
    unsigned long long seed = 0;
    CLI::Option* seedOption = nullptr;
    int frames = 0;
    int windowWidth = 1280, windowHeight = 720;
    bool windowSizeGiven = false;
    bool seedGiven() const { return seedOption && seedOption->count() > 0; }
};

// The simulated ad network and the device the game believes it runs on.
struct SimulationOptions {
    double adsFill = -1, adsLatency = -1, adsInitDelay = -1, rewardedLength = -1, interstitialCountdown = -1;
    bool adsOffline = false, offline = false;
    std::string adsViewer, deviceModel, androidApi, remoteDeps;
    int deviceMemory = -1;
    std::optional<int> androidApiLevel = 34;
};

void addPlayerOptions(CLI::App& app, RunOptions& o) {
    app.add_flag("--fullscreen", o.fullscreen,
                 "Open the window full screen (for this run; the settings keep their own)");
    app.add_option_function<std::string>(
           "--window-size",
           [&o](const std::string& text) {
               // WIDTHxHEIGHT, each 320 to 7680: "1024x768".
               const size_t x = text.find('x');
               auto part = [](std::string_view p, int& out) {
                   auto r = std::from_chars(p.data(), p.data() + p.size(), out);
                   return !p.empty() && r.ec == std::errc() && r.ptr == p.data() + p.size() && out >= 320 &&
                       out <= 7680;
               };
               if (x == std::string::npos || !part(std::string_view(text).substr(0, x), o.windowWidth) ||
                   !part(std::string_view(text).substr(x + 1), o.windowHeight))
                   throw CLI::ValidationError("--window-size",
                                              "expected WIDTHxHEIGHT, each from 320 to 7680, got \"" + text + "\"");
               o.windowSizeGiven = true;
           },
           "The window's size as WIDTHxHEIGHT for this run (default: as last set in the game, or 1280x720)")
        ->type_name("WxH");
    app.add_option("--data-dir", o.dataDir, "Where saved progress and analytics go (default $XDG_DATA_HOME/townbus)");
    std::vector<std::string> languageCodes;
    for (const auto& l : i18n::languages()) languageCodes.emplace_back(l.code);
    app.add_option("--language", o.language,
                   "The language of this run (en, de, fr, es, ru, or pseudo: every text longer and accented), "
                   "whatever the setting says; the setting itself defaults to the system's locale")
        ->check(CLI::IsMember(languageCodes));
    app.add_flag("--verbose", o.verbose,
                 "Also echo the game's log to the terminal (it always goes to townbus.log in the data folder)");
    app.add_flag("--quiet", o.quiet, "Echo nothing of the log to the terminal, even with --verbose");
}

void addTestingOptions(CLI::App& app, RunOptions& o) {
    app.add_flag("--headless", o.headless,
                 "Run without a window or sound, with a fixed 1/60 s frame, as fast as possible")
        ->group(kTestingOptions);
    app.add_option("--script", o.script, "Run a scenario script; the exit code tells whether it passed")
        ->check(CLI::ExistingFile)
        ->group(kTestingOptions);
    app.add_option("--script-arg", o.scriptArgs, "NAME=VALUE: the script's ${NAME} reads VALUE (may be given again)")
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
    app.add_option("--start-scene", o.startScene, "The first scene to open")
        ->capture_default_str()
        ->group(kTestingOptions);
    app.add_option("--content-dir", o.contentDir, "Where scenes, templates, sprites and sounds are read from")
        ->group(kTestingOptions);
    // Read as text: the library would take "-1" as the largest seed and cut seeds past 64 bits.
    o.seedOption =
        app.add_option("--seed", o.seedText, "Seed for every random draw, to repeat a run exactly (0 to 2^64-1)")
            ->check([&o](const std::string& text) -> std::string {
                const char* end = text.data() + text.size();
                auto r = std::from_chars(text.data(), end, o.seed);
                if (text.empty() || r.ec != std::errc() || r.ptr != end)
                    return "expected a whole number from 0 to 18446744073709551615, got \"" + text + "\"";
                return {};
            })
            ->group(kTestingOptions);
    app.add_option("--screenshot", o.screenshot, "Write a PNG of frame --frames and exit")->group(kTestingOptions);
    app.add_option("--frames", o.frames, "Frames to run (with --screenshot: the frame to capture)")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()).description("at least 1"))
        ->group(kTestingOptions);
    app.add_flag("--fresh-data", o.freshData, "Start from an empty data folder (for tests)")->group(kTestingOptions);
}

void addSimulationOptions(CLI::App& app, SimulationOptions& o) {
    app.add_option("--ads-fill", o.adsFill, "Share of ad loads that bring an ad, 0 to 1 (default 0.9)")
        ->check(CLI::Range(0.0, 1.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-latency", o.adsLatency, "Seconds every ad load takes (default 0.35 to 1.2)")
        ->check(CLI::Range(0.0, 60.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-init-delay", o.adsInitDelay, "Seconds the ads SDK takes to initialise (default 0.8)")
        ->check(CLI::Range(0.0, 60.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-rewarded-length", o.rewardedLength, "Seconds a rewarded video plays (default 15)")
        ->check(CLI::Range(0.0, 600.0))
        ->group(kSimulationOptions);
    app.add_option("--ads-countdown", o.interstitialCountdown,
                   "Seconds before an interstitial can be closed (default 5)")
        ->check(CLI::Range(0.0, 600.0))
        ->group(kSimulationOptions);
    app.add_flag("--ads-offline", o.adsOffline,
                 "The ad servers cannot be reached: every load fails with a network error")
        ->group(kSimulationOptions);
    app.add_option("--ads-viewer", o.adsViewer,
                   "Who closes full-screen ads: player, watch (to the end) or skip (default: player in the window, "
                   "watch otherwise)")
        ->check(CLI::IsMember({"player", "watch", "skip"}))
        ->group(kSimulationOptions);
    app.add_flag("--offline", o.offline, "The device has no network at all (implies --ads-offline)")
        ->group(kSimulationOptions);
    app.add_option("--device-model", o.deviceModel, "The device model name the game reads")->group(kSimulationOptions);
    app.add_option("--device-memory", o.deviceMemory, "The device's system memory in MB")
        ->check(CLI::Range(0, 1 << 30))
        ->group(kSimulationOptions);
    app.add_option("--android-api", o.androidApi,
                   "The Android API level the bridge reports, or \"none\" for a failing read (default 34)")
        ->check([&o](const std::string& text) -> std::string {
            if (text == "none") {
                o.androidApiLevel.reset();
                return {};
            }
            int level = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), level);
            if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
                return "expected a number or \"none\", got \"" + text + "\"";
            o.androidApiLevel = level;
            return {};
        })
        ->group(kSimulationOptions);
    app.add_option("--remote-analytics-deps", o.remoteDeps,
                   "What the remote analytics dependency check reports: available or missing")
        ->check(CLI::IsMember({"available", "missing"}))
        ->group(kSimulationOptions);
}

// The ad network's settings are the process's, set before the game makes its ad manager.
void applyNetwork(const SimulationOptions& o, const RunOptions& run, bool window) {
    ads::NetworkSettings& net = ads::MobileAds::defaultSettings();
    if (o.adsFill >= 0) net.fillRate = o.adsFill;
    if (o.adsLatency >= 0) net.latencyMin = net.latencyMax = o.adsLatency;
    if (o.adsInitDelay >= 0) net.initDelay = o.adsInitDelay;
    if (o.rewardedLength >= 0) net.rewardedLength = o.rewardedLength;
    if (o.interstitialCountdown >= 0) net.interstitialCountdown = o.interstitialCountdown;
    if (o.adsOffline || o.offline) net.reachable = false;
    if (run.seedGiven()) net.seed = run.seed;
    const std::string viewer = o.adsViewer.empty() ? (window ? "player" : "watch") : o.adsViewer;
    net.viewer = viewer == "player" ? ads::NetworkSettings::Viewer::Player
        : viewer == "skip"          ? ads::NetworkSettings::Viewer::Skip
                                    : ads::NetworkSettings::Viewer::Watch;
    if (o.remoteDeps == "missing") RemoteAnalytics::setDependencyResult(DependencyStatus::UnavailableMissing);
}

// What the device reports belongs to the game's engine.
void applyDevice(const SimulationOptions& o) {
    if (o.offline) DeviceInfo::setInternetReachability(NetworkReachability::NotReachable);
    if (!o.deviceModel.empty()) DeviceInfo::setDeviceModel(o.deviceModel);
    if (o.deviceMemory >= 0) DeviceInfo::setSystemMemorySize(o.deviceMemory);
    if (!o.androidApi.empty()) AndroidBridge::setApiLevel(o.androidApiLevel);
}

// The run's script with its arguments, read and checked; null (with the reason on stderr) when it
// cannot be.
std::unique_ptr<ScenarioRunner> loadScript(const RunOptions& o, Engine& engine) {
    auto runner = std::make_unique<ScenarioRunner>(engine);
    for (const std::string& arg : o.scriptArgs) {
        const size_t eq = arg.find('=');  // checked while the command line was read
        runner->setArgument(arg.substr(0, eq), arg.substr(eq + 1));
    }
    if (runner->load(o.script)) return runner;
    std::fprintf(stderr, "%s\n", runner->error().c_str());
    return nullptr;
}

// The window as the options ask for it.
WindowRun windowRun(const RunOptions& o) {
    WindowRun run;
    run.fullscreen = o.fullscreen;
    run.sizeGiven = o.windowSizeGiven;
    run.width = o.windowWidth;
    run.height = o.windowHeight;
    run.screenshotFile = o.screenshot;
    run.frames = o.frames;
    run.contentDir = Paths::contentDir().string();
    return run;
}

// Frames in the window or headless until the game quits or the script ends; the window runner's
// exit code, or 0.
int runFrames(const RunOptions& o, Engine& engine, ScenarioRunner* runner, WindowRunner windowRunner) {
    auto beforeFrame = [runner]() -> bool {
        if (int sig = StopSignals::received()) {
            // As closing the window does: the frame loop ends and what is left is saved.
            logf("townbus: {}, saving and quitting", sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP");
            return false;
        }
        if (runner && !runner->step()) return false;
        if (auto& hook = ScenarioHooks::beforeFrame()) hook();
        return true;
    };
    if (o.headless || !windowRunner) {
        if (!o.headless) std::fprintf(stderr, "townbus: this build has no window; running headless\n");
        HeadlessHost::run(engine, beforeFrame, !runner && o.frames > 0 ? o.frames : -1);
        return 0;
    }
    WindowRun run = windowRun(o);
    run.beforeFrame = beforeFrame;
    run.scripted = runner != nullptr;
    return windowRunner(engine, run);
}

// How a scripted run ended: 0 the script passed, 1 it failed or the game ended first.
int scriptResult(const ScenarioRunner& runner, const std::string& script) {
    if (runner.failed()) {
        std::fprintf(stderr, "%s\n", runner.error().c_str());
        return 1;
    }
    if (!runner.finished()) {
        std::fprintf(stderr, "%s: the game ended before the script did\n", script.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: passed\n", script.c_str());
    return 0;
}

// A run of the game, in the window or headless, with its script if one was given.
int play(RunOptions& o, const SimulationOptions& sim, WindowRunner windowRunner) {
    // The data folder: checked, locked for the whole run, and only then perhaps emptied.
    const std::filesystem::path dataFolder = o.dataDir.empty() ? Paths::dataDir() : std::filesystem::path(o.dataDir);
    if (std::string why = DataFolder::problemWith(dataFolder); !why.empty()) return usageError("--data-dir: " + why);
    // The device's language is the system locale's; a script runs in English unless it chooses,
    // so what it reads never depends on the machine it runs on.
    i18n::Language::setSystem(o.script.empty() ? i18n::Language::fromEnvironment() : "en");
    DataFolder::LockResult locked = DataFolder::lock(dataFolder);
    if (locked.holder > 0) {
        std::fprintf(stderr, "townbus: %s\n", locked.error.c_str());
        if (!o.headless && windowRunner && o.script.empty()) {
            // The player who started it from a desktop sees why nothing opened.
            Engine bare;
            i18n::Language::use(i18n::Language::system());
            WindowRun run = windowRun(o);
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
    if (o.freshData) {
        // Only the game's own files go; a folder that holds anything else is left as it is.
        std::string why;
        if (!clearGameData(dataFolder, why)) {
            std::fprintf(stderr, "townbus: --fresh-data: %s\n", why.c_str());
            return 2;
        }
        o.freshData = false;
    }
    StopSignals stopSignals;

    Log::setEcho(o.verbose && !o.quiet);
    Log::setVerbose(o.verbose && !o.quiet);
    applyNetwork(sim, o, !o.headless && windowRunner && o.script.empty());
    GameOptions opts;
    opts.language = o.language;
    opts.dataDir = o.dataDir;
    opts.contentDir = o.contentDir;
    opts.seed = o.seed;
    opts.seedGiven = o.seedGiven();
    opts.freshData = o.freshData;
    Game game(opts);
    applyDevice(sim);
    openLogFile(Paths::dataDir());

    std::unique_ptr<ScenarioRunner> runner;
    if (!o.script.empty() && !(runner = loadScript(o, game.engine()))) return 1;
    try {
        game.start(o.startScene);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "townbus: the content is broken:\n%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "townbus: cannot open the first scene: %s\n", e.what());
        return 2;
    }

    int code = 0;
    std::string crash;
    try {
        code = runFrames(o, game.engine(), runner.get(), windowRunner);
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
    return runner ? scriptResult(*runner, o.script) : code;
}

}  // namespace

int runCli(int argc, char** argv, WindowRunner windowRunner) {
    CLI::App app{"Town Bus: drive the town's bus, park it, pick up and drop off passengers.", "townbus"};
    app.set_version_flag("--version", std::string("townbus ") + TB_VERSION);
    RunOptions run;
    SimulationOptions sim;
    addPlayerOptions(app, run);
    addTestingOptions(app, run);
    addSimulationOptions(app, sim);
    std::vector<std::pair<CLI::App*, CliCommandRun>> commands;
    for (const CliCommand& c : cliCommands()) {
        CLI::App* cmd = app.add_subcommand(c.name, c.help);
        commands.emplace_back(cmd, c.add(*cmd));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version print what they were asked for and end the run well.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        return usageError(e.what());
    }
    // An empty path would fall back to the player's own folder, the very one a test means to spare.
    if (app.count("--data-dir") > 0 && run.dataDir.empty())
        return usageError("--data-dir: the data folder must be named; it is empty");
    if (!run.screenshot.empty())
        if (std::string why = screenshotProblem(run.screenshot); !why.empty())
            return usageError("--screenshot " + run.screenshot + ": " + why);
    if (!run.contentDir.empty()) Paths::setContentDir(run.contentDir);
    const CliContext cli{run.contentDir, !run.headless && windowRunner, run.verbose && !run.quiet};
    for (auto& [cmd, runCommand] : commands)
        if (*cmd) return runCommand(cli);
    if (!cli.contentFound()) return reportMissingContent();
    return play(run, sim, windowRunner);
}

}  // namespace tb
