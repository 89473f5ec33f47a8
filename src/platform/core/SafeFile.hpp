#pragma once
// Reading a whole file that someone outside the game may have put there: content and saves. Only
// a regular file is read (a FIFO, a device or a folder under the expected name is refused without
// blocking), and only up to a size cap, so a link to /dev/zero or a huge file cannot hang the game
// or fill its memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tb {

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads `path` (following links) into `out`. On anything but Ok, `why` says what is wrong in
// words fit for a log line or a content error ("is a FIFO, not a file").
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, std::string& why);

}  // namespace tb
