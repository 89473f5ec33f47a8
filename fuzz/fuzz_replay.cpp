// Recorded runs: any bytes at all are refused or read, never a crash or a hang; whatever reads
// writes again to a file that reads back and writes the same bytes. The checksum is also mended
// before a second read, so the body's reader is fuzzed past the checksum too.
#include "replay/Bytes.hpp"
#include "replay/ReplayFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {
void check(const std::string& bytes) {
    tb::RunHeader head;
    std::string why;
    tb::ReplayFile::decodeHeader(bytes, head, why);
    tb::RunRecording run;
    if (!tb::ReplayFile::decode(bytes, run, why)) return;
    tb::FrameReader frames(run.frameBytes);
    tb::RunFrame f;
    while (frames.next(f)) {}
    if (!frames.error().empty()) __builtin_trap();
    const std::string again = tb::ReplayFile::encode(run);
    tb::RunRecording back;
    if (!tb::ReplayFile::decode(again, back, why)) {
        std::fprintf(stderr, "a run that read did not read again: %s\n", why.c_str());
        __builtin_trap();
    }
    if (tb::ReplayFile::encode(back) != again) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    if (bytes.size() > 8) {
        bytes.resize(bytes.size() - 8);
        tb::bytes::putU64(bytes, tb::bytes::fnv1a(bytes));
        check(bytes);
    }
    return 0;
}
