/*
 * Names the frame phases and turns the seconds and call counts gathered by Scope into a total and
 * a text table for reading.
 */
#include "platform/core/FrameProfile.hpp"

#include <fmt/format.h>

namespace tb {

const char* FrameProfile::name(Phase p) {
    // Indexed by Phase, so the order must follow the enum; a name left out at the end would be a
    // null pointer.
    static constexpr const char* kNames[kCount] = {
        "script",           "starts",      "fixed update", "physics sync", "physics step", "physics write-back",
        "physics contacts", "update",      "queue",        "routines",     "late update",  "on gui",
        "render",           "end of frame"};
    return p >= 0 && p < kCount ? kNames[p] : "?";
}

double FrameProfile::total() const {
    double sum = 0;  // the phases never overlap
    for (int p = 0; p < kCount; ++p) sum += seconds[p];
    return sum;
}

std::string FrameProfile::table() const {
    const double all = total();
    std::string out = fmt::format("{:<20} {:>10} {:>12} {:>7}\n", "phase", "ms", "us/frame", "share");
    for (int p = 0; p < kCount; ++p) {
        if (!calls[p]) continue;
        // 0.03 s over 60 frames prints 30.0 ms and 500.0 us/frame. With no frames or no time, the
        // divisions give way to 0.0.
        out += fmt::format("{:<20} {:>10.1f} {:>12.1f} {:>6.1f}%\n", name(Phase(p)), seconds[p] * 1e3,
                           frames ? seconds[p] * 1e6 / double(frames) : 0.0, all > 0 ? 100.0 * seconds[p] / all : 0.0);
    }
    out += fmt::format("{:<20} {:>10.1f} {:>12.1f}   over {} frames\n", "all", all * 1e3,
                       frames ? all * 1e6 / double(frames) : 0.0, frames);
    return out;
}

}  // namespace tb
