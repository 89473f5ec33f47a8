#pragma once
// The debug log. Every diagnostic line of the game and the engine goes through here: it is kept in
// memory (scenario scripts and tests search it), echoed to stderr when asked, and appended to a
// file when one is set.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Log {
public:
    static void write(std::string_view line);
    static const std::vector<std::string>& lines();
    static bool contains(std::string_view substring);
    static void clear();
    static void setEcho(bool echo);
    static bool echo();
    static void setFile(const std::string& path);  // empty closes it
    // Whether the player asked for diagnostics on the terminal (--verbose): hosts then also let
    // the libraries they open (the sound system) report on stderr; otherwise those stay silent.
    static void setVerbose(bool verbose);
    static bool verbose();
};

inline void log(std::string_view line) { Log::write(line); }

template <class... Args>
void logf(fmt::format_string<Args...> f, Args&&... args) {
    Log::write(fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace tb
