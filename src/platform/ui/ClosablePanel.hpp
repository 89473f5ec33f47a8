#pragma once
// A panel the Back key can close. While its object is active the panel is on the stack of open
// panels, the latest opened on top; EscapeKey closes the top one. Closing runs `onClose` (tap the
// panel's own close or resume button, so the panel's own rules run) or, left empty, deactivates
// the panel's object.
//
// Content: {"type": "ClosablePanel", "onClose": [{"target": "@Canvas/Settings/Back", "type": "Button", "op": "Tap"}]}
#include "platform/core/Component.hpp"
#include "platform/ui/ListenerList.hpp"

#include <vector>

namespace tb {

class ClosablePanel : public Component {
    TB_COMPONENT(ClosablePanel)
public:
    ListenerList onClose;

    void Close();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The open panels, the first opened first.
    static const std::vector<ClosablePanel*>& open();
    static ClosablePanel* topmost();
    // Closes the topmost open panel; false when none is open.
    static bool closeTopmost();
};

// Reads the Back keys every frame: Escape (and the gamepad's Start, which the desktop maps to
// it), and with `alsoP` the P key. A press closes the topmost open panel; with none open it runs
// `onBack` (the driving scene pauses there).
class EscapeKey : public Component {
    TB_COMPONENT(EscapeKey)
public:
    bool alsoP = false;
    ListenerList onBack;

    // One press of the Back key, as if it had been read this frame.
    void Press();
    void Update() override;
};

}  // namespace tb
