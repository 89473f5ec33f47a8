#pragma once
// What the engine holds when a run begins that the run depends on, taken as the driving scene is
// built (RunRecorder) and put back at the same moment of a replay (RunReplayer): the clock, the
// whole preference store, the game's flags, the control scheme and the device.
#include "replay/RunRecording.hpp"

namespace tb {

class Engine;

void captureRunStart(Engine& engine, RunStart& out);
// Everything but the ads, which the replay's network takes from the recording itself.
void applyRunStart(Engine& engine, const RunStart& start);

// The bus the player drives, where it is now; none outside a driving scene.
std::optional<RunPose> playerBusPose();

}  // namespace tb
