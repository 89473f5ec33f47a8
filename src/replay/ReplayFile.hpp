#pragma once
// A recorded run on disk.
//
//   "TBREPLAY"            8 bytes, the mark
//   format version        u32 (this game writes and reads version 1)
//   header length         u32, then the header: JSON text (RunHeader), at most 8 KB
//   body length           u32, then the body: the start, the frames, the poses, the splits,
//                         the end and the ad events, each counted
//   checksum              u64, FNV-1a of every byte before it
//
// Reading is strict: a file that is not a regular file, larger than 16 MB, cut short, longer than
// its lengths say, of another format version, with a checksum that does not match, or with any
// value out of its range is refused, and the error names the file and the reason. The level list
// reads only the header (readHeader), a few hundred bytes of each file.
#include "replay/RunRecording.hpp"

#include <filesystem>
#include <string>

namespace tb {

struct ReplayFile {
    static constexpr std::uint32_t kVersion = 1;
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr std::size_t kMaxHeaderBytes = 8u << 10;
    static constexpr std::size_t kMaxPrefs = 4096;
    static constexpr std::size_t kMaxPrefKey = 256;
    static constexpr std::size_t kMaxPrefText = 4096;
    static constexpr long long kMaxFrames = 2'000'000;  // over nine hours at 60 frames a second
    static constexpr std::size_t kMaxPoses = 400'000;
    static constexpr std::size_t kMaxSplits = 1024;
    static constexpr std::size_t kMaxAdEvents = 100'000;
    static constexpr std::size_t kMaxAdSlots = 64;

    static std::string encode(const RunRecording& run);
    // `why` says what is wrong, without the file's name.
    static bool decode(const std::string& bytes, RunRecording& out, std::string& why);
    // The header from the first bytes of a file (all of it, or at least the header's part).
    static bool decodeHeader(const std::string& prefix, RunHeader& out, std::string& why);

    // "FILE: reason" in `error` on failure.
    static bool read(const std::filesystem::path& file, RunRecording& out, std::string& error);
    static bool readHeader(const std::filesystem::path& file, RunHeader& out, std::string& error);
    // As safely as the saved progress: a new file beside the old one, synced, then renamed over
    // it. Never writes through a link or over anything that is not a regular file.
    static bool write(const std::filesystem::path& file, const RunRecording& run, std::string& error);
};

}  // namespace tb
