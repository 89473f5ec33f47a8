#pragma once
// The headless host: the same frame loop with a fixed 1/60 s frame, as fast as the CPU allows,
// with no window and no audio device.
#include <functional>

namespace tb {

class Engine;

struct HeadlessHost {
    static constexpr float kFrame = 1.0f / 60.0f;
    // Runs frames until the hook returns false or the game quits; `maxFrames` < 0 means no limit.
    static void run(Engine& engine, const std::function<bool()>& beforeFrame, long long maxFrames = -1);
};

}  // namespace tb
