#pragma once
// Runs its authored calls each time its object is shown: a screen that puts its own bars and
// panels in order when it opens.
#include "platform/core/Component.hpp"
#include "platform/ui/ListenerList.hpp"

class OnShow : public tb::Component {
    TB_COMPONENT(OnShow)
public:
    tb::ListenerList calls;
    void OnEnable() override { calls.invoke(); }
};
