/*
 * Steps the engine by a constant frame time, with the hook's time counted as script work in the
 * profile.
 */
#include "app/HeadlessHost.hpp"

#include "platform/core/Engine.hpp"

namespace tb {

void HeadlessHost::run(Engine& engine, const std::function<bool()>& beforeFrame, long long maxFrames) {
    for (long long n = 0; maxFrames < 0 || n < maxFrames; ++n) {
        if (beforeFrame) {
            FrameProfile::Scope s(engine.profile(), FrameProfile::Script);
            if (!beforeFrame()) break;
        }
        // Tested after the hook, so a quit requested there skips the frame.
        if (engine.quitRequested()) break;
        engine.frame(kFrame);
    }
}

}  // namespace tb
