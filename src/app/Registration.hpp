#pragma once
// What app/ wires once per process before any engine runs: every component type of the engine
// packages and the game folders (each folder registers its own in one function), the content
// rules that check-content applies, and the scenario hooks of the vehicle package and the
// autopilot. Calling it again changes nothing.
namespace tb {

void registerAll();

}  // namespace tb
