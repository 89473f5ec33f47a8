#pragma once
// Where a level's route runs and where the town may be driven.
//
// LevelRoute sits on a level beside its Level: the way a driver goes from the spawn point to the
// final target, as a polyline through the corner of every turn (in the bus's lane). The minimap
// draws it, the careful driver of the tests follows it and check-content holds the level to it:
// every segment on drivable ground, every target on it in reveal order, a junction zone before
// each turn and none where the route goes straight on.
//
// StreetMap sits in the town: its drivable ground as rectangles [x0, z0, x1, z1] on the ground
// plane, four numbers each: the streets, the marked entrances across the pavement (driveways,
// kerb gaps) and the yards behind them (car parks, the fuel forecourt).
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <vector>

class LevelRoute : public tb::Component {
    TB_COMPONENT(LevelRoute)
public:
    std::vector<tb::Vec3> points;

    float length() const;
    // The distance along the route of the point on it nearest to p, searched from `from` metres
    // on (a driver never goes back along the route), and how far p lies from it.
    float progressOf(const tb::Vec3& p, float from, float* offRoute = nullptr) const;
    tb::Vec3 pointAt(float along) const;
    // The distance along the route of vertex i.
    float vertexAlong(size_t i) const;
};

class StreetMap : public tb::Component {
    TB_COMPONENT(StreetMap)
public:
    std::vector<float> roads, entrances, yards;

    enum class Ground { Off, Road, Entrance, Yard };
    Ground groundAt(float x, float z) const;
    bool drivable(float x, float z) const { return groundAt(x, z) != Ground::Off; }
    // The one in the loaded scenes, or null.
    static StreetMap* find();

    static bool inside(const std::vector<float>& rects, float x, float z);
};
