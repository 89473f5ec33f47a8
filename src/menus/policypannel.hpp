#pragma once
// The privacy-policy panel: its buttons open the links authored on them.
#include "platform/core/Component.hpp"

#include <string>

class policypannel : public tb::Component {
    TB_COMPONENT(policypannel)
public:
    // Only http and https links open, and never through a shell.
    void openlink(std::string url);
};
