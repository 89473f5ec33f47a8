/*
 * Reads the path from its object's children on every call and keeps no copy, so a change to them
 * shows at once.
 */
#include "platform/paths/PathContainer.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

TB_REGISTER_TYPE(PathContainer) {
    // Waypoints are the children; nothing else is authored.
}

std::vector<Transform*> PathContainer::waypoints() const { return transform().children(); }

int PathContainer::waypointCount() const { return int(transform().childCount()); }

Vec3 PathContainer::waypointPosition(int i) const { return transform().child(size_t(i))->position(); }

// Zero for a path with fewer than two waypoints, because the loop begins with the second one.
float PathContainer::length() const {
    float total = 0.0f;
    for (int i = 1; i < waypointCount(); ++i) total += glm::distance(waypointPosition(i - 1), waypointPosition(i));
    return total;
}

}  // namespace tb
