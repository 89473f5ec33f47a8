#pragma once
// A label that says what fits the mode being played: each time its object is shown it writes the
// text of the stored current mode (one per mode number) into its label. The status banner before
// the complete panel says "PARKED!" after a parking level and "DROPPED OFF!" after a pick-and-drop
// level through it.
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace tb {
class Text;
}

class ModeText : public tb::Component {
    TB_COMPONENT(ModeText)
public:
    tb::Text* label = nullptr;
    std::vector<std::string> texts;  // one per mode number; an empty one leaves the label as it is

    void OnEnable() override;
};
