#pragma once
// Starts the path of the LerpPathScript on its own object once, before the first frame.
#include "platform/core/Component.hpp"

class LerpPathScript;

class ExecuteLerp : public tb::Component {
    TB_COMPONENT(ExecuteLerp)
public:
    void Start() override;
    LerpPathScript* reference() const { return m_reference; }

private:
    LerpPathScript* m_reference = nullptr;
};
