#pragma once
// An authored path: its waypoints are the children of its object, in child order. Because they
// are children they move with their parent, so a path laid out on the bus (the way from the
// kerb to a door) rides along with it and is always read where it is now.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <vector>

namespace tb {

class PathContainer : public Component {
    TB_COMPONENT(PathContainer)
public:
    // The waypoints in order, inactive children included (a hidden marker still marks the way).
    std::vector<Transform*> waypoints() const;
    int waypointCount() const;
    // World position of waypoint i; i must be in [0, waypointCount()).
    Vec3 waypointPosition(int i) const;
    // Length of the polyline through the waypoints, in metres.
    float length() const;
};

}  // namespace tb
