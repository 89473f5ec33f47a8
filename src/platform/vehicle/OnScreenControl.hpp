#pragma once
// The on-screen driving controls: UI elements (a RectTransform and usually an Image for the look)
// that the player holds with a finger or the mouse. Each control is its own component, so a
// scene (or a tutorial step) can enable any one of them alone; a disabled control does nothing.
//
// Every control says what it holds right now; together they make up TouchDrive, which the car
// controller reads: the strongest gas and brake, and the sum of the steering, within -1..1.
// A touch belongs to the control it began on (a panel shown over the control catches it first)
// until it ends.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"
#include "platform/ui/ListenerList.hpp"

#include <vector>

namespace tb {

struct Touch;

class OnScreenControl : public Component {
public:
    TB_ABSTRACT_COMPONENT(OnScreenControl)

    // Runs when a finger first presses the control (tutorial steps hang on this).
    ListenerList onPressed;

    // What this control holds now.
    virtual float gas() const { return 0.0f; }
    virtual float brake() const { return 0.0f; }
    virtual float steer() const { return 0.0f; }

    // Recomputes TouchDrive from every enabled control.
    static void publish();
    static const std::vector<OnScreenControl*>& live();

    void OnEnable() override;
    void OnDisable() override;
    ~OnScreenControl() override;

protected:
    OnScreenControl() = default;
    OnScreenControl(const OnScreenControl& other) : Component(other), onPressed(other.onPressed) {}

    // Did a touch at this window point land on this control (or one of its children)?
    bool isOver(Vec2 screenPoint) const;
    // The control's centre in window pixels.
    Vec2 screenCenter() const;
    // Follows the touches of this frame: the finger held on the control, or -1.
    void trackFinger();
    const Touch* heldTouch() const;
    int finger() const { return finger_; }
    // A finger was let go or taken away; the control returns to rest.
    virtual void released() {}

    // Does the control belong to the control scheme the player drives with now? The pedals
    // belong to both; the arrows only to touch buttons, the wheel only to itself.
    virtual bool inScheme() const { return true; }
    // Shows the control's graphics while it is in the scheme and hides them (letting go of any
    // finger) while it is not, so the player sees only the controls that drive. Returns inScheme().
    bool followScheme();

private:
    int finger_ = -1;
    bool hiddenByScheme_ = false;
};

}  // namespace tb
