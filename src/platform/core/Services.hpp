#pragma once
// Whether this build of the game carries the simulated ad network and the remote analytics. A
// build without them (CMake's TOWNBUS_ADS=OFF) never starts the ads SDK, so the game shows its own
// house panels wherever an ad would stand, and sends no analytics event anywhere (the events are
// still counted in the engine, for scripts). The executable decides before anything else runs.
namespace tb::Services {

bool builtIn();
void leaveOut();

}  // namespace tb::Services
