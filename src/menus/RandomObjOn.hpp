#pragma once
// Switches on one of its objects, picked at random, when the scene is built; the others keep
// what the scene gave them.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {
class SceneObject;
}

class RandomObjOn : public tb::Component {
    TB_COMPONENT(RandomObjOn)
public:
    std::vector<tb::SceneObject*> ParkingCars;
    void Awake() override;
};
