/*
 * Supplies the subcommand table and the code behind each row. Each add function binds its
 * arguments to storage that it shares with the function it returns, so parsing fills the values
 * first and the run reads them afterwards. The runs look for content before doing any work and
 * hand back the exit code.
 */
#include "app/CliCommands.hpp"

#include "app/LerpTool.hpp"
#include "app/Registration.hpp"
#include "app/ReplayCommand.hpp"
#include "app/ScenesByName.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/scene/ContentLoader.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace tb {

// A folder that was given counts as found without being looked at; the search runs only when none
// was given.
bool CliContext::contentFound() const { return !contentDir.empty() || Paths::findContentDir(); }

int reportMissingContent() {
    std::string tried;
    for (const auto& p : Paths::contentCandidates()) tried += "\n  " + p.string();
    std::fprintf(stderr,
                 "townbus: cannot find the game's content (a folder holding scenes/); looked in:%s\n"
                 "Give the folder with --content-dir or TOWNBUS_CONTENT_DIR.\n",
                 tried.c_str());
    return 1;
}

int checkContent(const std::string& dirArg) {
    const std::filesystem::path dir = dirArg.empty() ? Paths::contentDir() : std::filesystem::path(dirArg);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "check-content: %s is not a folder\n", dir.string().c_str());
        return 2;
    }
    // Set before the types are registered and the library is built, so path lookups during the
    // check use the folder being checked.
    Paths::setContentDir(dir);
    registerAll();
    ContentLibrary lib(dir);
    auto problems = checkScenesByName(lib);
    // Both sets of problems are gathered before any is printed, so one run reports them all.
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

namespace {

CliCommandRun addCheckContent(CLI::App& cmd) {
    // The option writes into this string after this function has returned, so the string lives on
    // the heap and the returned function keeps it alive.
    auto dir = std::make_shared<std::string>();
    cmd.add_option("DIR", *dir, "The content folder (default: the game's)");
    return [dir](const CliContext& cli) {
        // A given DIR skips the search, so a wrong one reaches checkContent and exits with 2, not
        // 1.
        if (dir->empty() && !cli.contentFound()) return reportMissingContent();
        return checkContent(*dir);
    };
}

CliCommandRun addLerp(CLI::App& cmd) {
    auto args = std::make_shared<LerpToolArgs>();
    addLerpArguments(cmd, *args);
    return [args](const CliContext& cli) {
        if (!cli.contentFound()) return reportMissingContent();
        return runLerpTool(*args, cli.contentDir);
    };
}

CliCommandRun addReplay(CLI::App& cmd) {
    auto args = std::make_shared<ReplayArgs>();
    addReplayArguments(cmd, *args);
    return [args](const CliContext& cli) {
        if (!cli.contentFound()) return reportMissingContent();
        // Set before the replay starts, so that its log lines already follow the setting.
        Log::setEcho(cli.echoLog);
        return runReplayCommand(*args, !cli.window, replayViewer());
    };
}

const CliCommand kCommands[] = {
    {"check-content", "Check every scene and template and the game's authoring rules", addCheckContent},
    {"lerp", "Author the points of a lerp path in a scene file (one operation per call)", addLerp},
    {"replay", "Run a recorded run again and tell whether it repeated exactly; with a window, watch it", addReplay},
};

}  // namespace

std::span<const CliCommand> cliCommands() { return kCommands; }

}  // namespace tb
