#pragma once
// The mission panel shown when a run starts: the mode's name, the mission number and the mode's
// instruction. A tap, or by itself after 4 seconds, opens the start lights.
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace tb {
class SceneObject;
class Text;
}  // namespace tb

class InstructionPannel : public tb::Component {
    TB_COMPONENT(InstructionPannel)
public:
    tb::Text* ModeNameText = nullptr;
    tb::Text* MissionNoText = nullptr;
    tb::Text* InstructionText = nullptr;
    tb::SceneObject* SignalPannel = nullptr;  // the start lights
    std::vector<std::string> Instructions;    // one per mode number
    tb::SceneObject* DiaoLogPanel = nullptr;
    bool _FirstCheck = false;  // keep the panel until the player taps
    bool _ischeck = false;     // the player has tapped

    void TapToC();
    void Delay();

    void OnEnable() override;
    void Start() override;
};
