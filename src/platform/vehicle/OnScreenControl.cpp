/*
 * Keeps a list of the enabled controls and folds what they hold into TouchDrive. A control joins
 * the list in OnEnable and leaves it in OnDisable, or in the destructor if it is still listed
 * then. Both exits publish again, so input from a control that is gone does not linger. Finger
 * tracking and scheme changes share finger_, which is -1 while the control is free and otherwise
 * the id of the touch that began on it.
 */
#include "platform/vehicle/OnScreenControl.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ListenerListCodec.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiEvents.hpp"
#include "platform/vehicle/TouchDrive.hpp"

#include <algorithm>

namespace tb {

TB_REGISTER_TYPE(OnScreenControl) { TB_FIELD(onPressed); }

namespace {
std::vector<OnScreenControl*>& controls() {
    static std::vector<OnScreenControl*> c;
    return c;
}
}  // namespace

const std::vector<OnScreenControl*>& OnScreenControl::live() { return controls(); }

void OnScreenControl::publish() {
    float gas = 0.0f, brake = 0.0f, steer = 0.0f;
    for (const OnScreenControl* c : controls()) {
        gas = std::max(gas, c->gas());
        brake = std::max(brake, c->brake());
        // Steering adds up, so 1 and -1 cancel to 0, while pedal values of 0.4 and 1 give 1.
        steer += c->steer();
    }
    TouchDrive::gas = std::clamp(gas, 0.0f, 1.0f);
    TouchDrive::brake = std::clamp(brake, 0.0f, 1.0f);
    TouchDrive::steer = std::clamp(steer, -1.0f, 1.0f);
}

void OnScreenControl::OnEnable() {
    auto& c = controls();
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
    followScheme();
}

bool OnScreenControl::followScheme() {
    const bool in = inScheme();
    // The graphics already match the scheme, so nothing is touched; enabled flags are written only
    // when the scheme changes.
    if (in == !hiddenByScheme_) return in;
    hiddenByScheme_ = !in;
    for (Image* img : object()->GetComponentsInChildren<Image>(true)) img->setEnabled(in);
    for (Text* text : object()->GetComponentsInChildren<Text>(true)) text->setEnabled(in);
    if (!in && finger_ >= 0) {
        finger_ = -1;
        released();
    }
    return in;
}

void OnScreenControl::OnDisable() {
    finger_ = -1;
    released();
    // Leaving the list must come before publish(), or this control's input would be counted once
    // more.
    std::erase(controls(), this);
    publish();
}

OnScreenControl::~OnScreenControl() {
    auto& c = controls();
    // Still listed means OnDisable did not remove it. It is erased before publishing because
    // publish() calls virtual methods on each listed control, and this one is already partly
    // destroyed.
    if (std::find(c.begin(), c.end(), this) != c.end()) {
        std::erase(c, this);
        publish();
    }
}

bool OnScreenControl::isOver(Vec2 screenPoint) const {
    const UiFrame frame = UiFrame::current();
    const UiHit hit = UiEvents::hitTest(object()->engine(), frame, screenPoint);
    // The topmost hit decides: a hit on an unrelated object refuses the touch, even inside this
    // control's rect.
    if (hit.object) return hit.object == object() || hit.object->transform().isChildOf(&transform());
    // A control without a graphic of its own still takes touches inside its rect.
    UiPlacement place;
    return placementOf(*object(), frame, place) && place.containsCanvasPoint(frame.screenToCanvas(screenPoint));
}

Vec2 OnScreenControl::screenCenter() const {
    const UiFrame frame = UiFrame::current();
    UiPlacement place;
    if (!placementOf(*object(), frame, place)) return {0, 0};
    const Vec2 mid = (place.localMin() + place.localMax()) * 0.5f;
    return frame.canvasToScreen(place.toCanvasPoint(mid));
}

const Touch* OnScreenControl::heldTouch() const {
    if (finger_ < 0) return nullptr;
    for (const Touch& t : Input::touches())
        if (t.fingerId == finger_) return &t;
    return nullptr;
}

void OnScreenControl::trackFinger() {
    const Touch* held = heldTouch();
    // A finger missing from this frame's touches counts as lifted. The code then goes on, so a new
    // touch that began in the same frame can take the control at once.
    if (finger_ >= 0 && (!held || held->phase == TouchPhase::Ended || held->phase == TouchPhase::Canceled)) {
        finger_ = -1;
        released();
    }
    if (finger_ >= 0) return;
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Began || !isOver(t.position)) continue;
        finger_ = t.fingerId;
        onPressed.invoke();
        break;
    }
}

}  // namespace tb
