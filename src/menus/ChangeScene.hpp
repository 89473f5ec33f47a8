#pragma once
// Pulls the town (scene "2") in beside the driving scene as soon as the driving scene is built.
#include "platform/core/Component.hpp"

#include <string>

class ChangeScene : public tb::Component {
    TB_COMPONENT(ChangeScene)
public:
    void Awake() override;
    void Load2ndPart(std::string name);
};
