#pragma once
// The best times on the menu's level list: each level button's time label shows the time stored
// when that level was finished, and the button of the next level to play gets its animator on.
// The menu calls CheckTime for parking and CheckTime2 for pick and drop after it has reset every
// label to "00:00:00".
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace tb {
class SceneObject;
class Text;
}  // namespace tb

class TimeDisplay : public tb::Component {
    TB_COMPONENT(TimeDisplay)
public:
    std::vector<tb::Text*> AllLevels;          // time label per level
    std::vector<tb::SceneObject*> AllButtons;  // level button per level, each with an animator

    // The label a level gets when no time was ever stored in its mode.
    static inline const std::string kNoTime = "00:00:00";

    void CheckTime();
    void CheckTime2();

private:
    struct ModeKeys {
        int mode;
        const char* highest;    // highest level index with a stored time
        const char* anyStored;  // "Yes" once any level of the mode was finished
        const char* prefix;     // the time of level i is under prefix + i + suffix
        const char* suffix;
    };
    void fill(const ModeKeys& keys);
};
