#pragma once
// Sits on the mode buttons (the mode each selects) and on the level buttons' number labels (the
// level's number, written as "01" to "10" when the label is created).
#include "platform/core/Component.hpp"

namespace tb {
class Text;
}

// The number a mode button carries.
enum class ModeNo { parking = 0, FreeRide = 1, Race = 2, Random = 3, truck = 4, arrive = 5, raceTemp = 6 };

class Mode_Level : public tb::Component {
    TB_COMPONENT(Mode_Level)
public:
    ModeNo currentMode = ModeNo::parking;
    bool ActiveForLevel = false;
    int LevelNo = 0;
    tb::Text* txt_lvlno = nullptr;

    void Awake() override;
};
