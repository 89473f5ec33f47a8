#pragma once
// The walk of a passenger who has got off: straight to its drop position at its own speed, where
// it turns as the position faces, stands still and idles again. Disabled until the figure gets
// off; the doors give it its target.
#include "platform/core/Component.hpp"

namespace tb {
class Transform;
}

class DropPassenger : public tb::Component {
    TB_COMPONENT(DropPassenger)
public:
    float speed = 1;                  // metres per second
    tb::Transform* target = nullptr;  // the drop position
    bool _ischeck = false;            // arrived
    int count = 0;

    void Update() override;

private:
    void arrive();
};
