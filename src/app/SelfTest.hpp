#pragma once
// The engine test bench's one component: a button starts a timed sequence that counts, stores
// the count and sends an analytics event. The Sandbox scene uses it to exercise the loader, the
// listener lists, sequences, the preference store and analytics end to end.
#include "platform/core/Engine.hpp"

namespace tb {

class Text;

class SelfTest : public Component {
    TB_COMPONENT(SelfTest)
    float waitSeconds = 1.0f;
    Text* label = nullptr;
    int count = 0;
    bool running = false;

    void Begin();

private:
    Routine CountUp();
};

}  // namespace tb
