#pragma once
// The map in a corner of the HUD: the town's streets and yards (from the StreetMap), the active
// level's route (its LevelRoute), the next target (the navigation arrow's) and the bus, north up.
// It builds its pieces as child images the first frame it runs and keeps them in place after.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <vector>

namespace tb {
class SceneObject;
}
class LevelRoute;

class Minimap : public tb::Component {
    TB_COMPONENT(Minimap)
public:
    // The part of the town shown: its south-west corner and its side, in metres.
    tb::Vec2 worldMin{-180.0f, -180.0f};
    float worldSize = 360.0f;

    // Where a ground point falls on the map, in reference pixels from its bottom-left corner.
    tb::Vec2 toMap(float x, float z) const;

    void Update() override;

private:
    tb::SceneObject* piece(const char* name, tb::Color colour, const char* sprite = nullptr);
    void place(tb::SceneObject* o, tb::Vec2 centre, tb::Vec2 size, float degrees = 0.0f);
    void buildStreets();
    void buildRoute(const LevelRoute* route);

    bool built_ = false;
    const LevelRoute* routeShown_ = nullptr;
    std::vector<tb::SceneObject*> routePieces_;
    tb::SceneObject* target_ = nullptr;
    tb::SceneObject* bus_ = nullptr;
};
