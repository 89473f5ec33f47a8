#pragma once
// Back on the road: puts a bus that is stuck (wedged on a tree, up a kerb, lost in a yard) back
// where the player can drive on. In a level it stands, still and in drive, on the level's route
// at the last target it passed (the checkpoint before the one shown, the bus stop once the
// passengers are aboard, the spawn point before the first), facing on along the route. In free
// mode it stands in the lane of the nearest street, facing the way along it nearer to its own.
//
// A HUD button calls Rescue(); so does the key named by `key` ("R") while the player drives.
// It does nothing while the game holds the bus (the mission panel, a stop, the bay's hold, a
// result or fuel panel).
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <optional>
#include <string>

class BackToRoad : public tb::Component {
    TB_COMPONENT(BackToRoad)
public:
    // The key that does it (the driving keys' action "BackToRoad").
    std::string key = "R";
    int uses = 0;  // how often the bus was put back; scripts and tests read it

    void Rescue();

    struct Pose {
        tb::Vec3 position{0.0f};
        float yawDegrees = 0;  // 0 north (+Z), 90 east
    };
    // Where Rescue() would put the bus now, if anywhere.
    std::optional<Pose> whereTo() const;

    void Update() override;
};
