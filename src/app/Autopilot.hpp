#pragma once
// The autopilot (`autopilot on|off` in scenario scripts): drives the active bus toward the
// level's current target (the revealed checkpoint, else the final bay or zone) and stops inside
// the final one until the game takes over. It holds its inputs through the same scripted-input
// path as `drive`, so, like a player, it does nothing while the game holds the bus.
//
// Tests and benchmarks use it to prove that every authored level can be completed.
#include "app/AutopilotDriver.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tb {

class Engine;
class SceneObject;

class Autopilot {
public:
    // Standard drives target to target as fast as the level allows. Human drives like a careful
    // person: along the level's route (LevelRoute) through the corners, on the streets and
    // through the marked entrances only, at town speed; it reacts 0.3 s late, turns the wheel
    // at a limited rate and brakes late and firmly. It is what shows that a level is fair.
    // Novice drives like a beginner at the keyboard: along the route, but steering only by keys
    // (full left, none or full right, each held at least 0.15 s, through the game's own key
    // steering), reacting 0.35 s late, braking later still, taking the corners wide, and coming
    // to a stop short of a bay or stop before it creeps the last metre in. It is what shows
    // that a level is fair to a newcomer.
    enum class Profile { Standard, Human, Novice };
    // "on" (or "standard"), "human", "novice"; nothing for any other name.
    static std::optional<Profile> profileNamed(const std::string& name);
    static void setProfile(Profile profile);
    static Profile profile();

    // Off releases the inputs it held.
    static void setEnabled(bool on);
    static bool enabled();

    // One frame, before the engine's frame: reads the bus and the target, holds the inputs.
    static void frame(Engine& engine);

    // The live level's current target, as the autopilot sees it; none in free mode, before a
    // level has started and after the final target has been hidden.
    static std::optional<AutopilotGoal> currentGoal(Engine& engine);
    // The centre of an object's trigger zone (of the object itself when it has none).
    static Vec3 zoneCentre(const SceneObject& zone);

    // Where the targets come from: the live level set unless a tool or test says otherwise
    // (an empty function goes back to the level set).
    using GoalSource = std::function<std::optional<AutopilotGoal>(Engine&)>;
    static void setGoalSource(GoalSource source);

    // `autopilot on|off` and the frame hook of every host.
    static void installHooks();

    static AutopilotDriver& driver();
    static const AutopilotInput& lastInput();
};

}  // namespace tb
