#pragma once
// The subcommands of townbus (`townbus NAME ...`): each runs instead of the game and gives the
// exit code. A new one is a row of the table in CliCommands.cpp: its name, what --help says of
// it, and a function that adds its arguments and returns what runs it.
#include <functional>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace tb {

// What a subcommand sees of the options around it.
struct CliContext {
    std::string contentDir;  // --content-dir as given; empty when it was not
    bool window = false;     // a window may open: no --headless, and the build has one
    bool echoLog = false;    // --verbose without --quiet
    // Whether the game's content folder is known: given, or found where the game looks.
    bool contentFound() const;
};

// No folder the game looks in holds its content: says where it looked and how to point it there;
// returns the exit code 1.
int reportMissingContent();

using CliCommandRun = std::function<int(const CliContext&)>;

struct CliCommand {
    const char* name;
    const char* help;
    // Adds the subcommand's own arguments to `command`; the function it returns runs the
    // subcommand once the whole command line is read.
    CliCommandRun (*add)(CLI::App& command);
};

std::span<const CliCommand> cliCommands();

// `townbus check-content [DIR]`: 0 the content is fine, 1 it has problems (each printed), 2 DIR
// is not a folder.
int checkContent(const std::string& dir);

}  // namespace tb
