/*
 * Holds a slider's value within its limits and turns it into anchors for the optional fill and
 * handle. Changes go through constrain() first and updateParts() after; SetValue() alone also
 * tells the listeners. Positions from 0 to 1 run from minValue to maxValue whatever the direction,
 * and only updateParts() mirrors them.
 */
#include "platform/ui/Slider.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"
#include "platform/ui/ListenerListCodec.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_ENUM_NAMES(Slider::Direction, 4, "LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom");

TB_REGISTER_TYPE(Slider) {
    TB_FIELD(minValue);
    TB_FIELD(maxValue);
    TB_FIELD(value);
    TB_FIELD(wholeNumbers);
    TB_FIELD(interactable);
    TB_FIELD(direction);
    TB_FIELD(fillRect);
    TB_FIELD(handleRect);
    TB_FIELD(onValueChanged);
    TB_OP(SetValue);
}

float Slider::constrain(float v) const {
    // The limits may be authored in reverse, and std::clamp needs them in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    const float next = constrain(v);
    // Compared after constraining, so a drag that rounds to the same whole number does not notify
    // again.
    if (next == value) return;
    // Stored before the listeners run, so they read the new value and a repeated SetValue() with
    // it stops above.
    value = next;
    updateParts();
    onValueChanged.invoke(Value(value));
}

void Slider::SetValueWithoutNotify(float v) {
    value = constrain(v);
    updateParts();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Reversed limits work, as both differences change sign:
    // from 10 to 0, a value of 7.5 gives 0.25.
    if (maxValue == minValue) return 0.0f;
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * clamp01(t)); }

void Slider::Awake() {
    value = constrain(value);
    updateParts();
}

// Values written straight into the field (scripts, tools) still move the parts.
void Slider::LateUpdate() { updateParts(); }

void Slider::updateParts() {
    const float t = normalizedValue();
    const int axis = horizontal() ? 0 : 1;
    // Only the slider's own axis is written; the other keeps its authored anchors. At t = 0.25 a
    // reversed fill spans 0.75 to 1 and the handle sits at 0.75.
    if (fillRect) {
        fillRect->anchorMin[axis] = reversed() ? 1.0f - t : 0.0f;
        fillRect->anchorMax[axis] = reversed() ? 1.0f : t;
    }
    if (handleRect) {
        const float at = reversed() ? 1.0f - t : t;
        handleRect->anchorMin[axis] = at;
        handleRect->anchorMax[axis] = at;
    }
}

}  // namespace tb
