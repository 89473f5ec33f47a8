#pragma once
// A value between minValue and maxValue that the player drags. Setting it through SetValue clamps
// it (and rounds it for whole numbers) and, when it changed, runs onValueChanged with the new value.
#include "platform/core/Component.hpp"
#include "platform/ui/ListenerList.hpp"

namespace tb {

class RectTransform;

class Slider : public Component {
    TB_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;  // authored; change it at run time through SetValue
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    // Optional parts that follow the value: the fill stretches from the start to the value, the
    // handle sits at the value. Without them the renderer draws a track, fill and knob itself.
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    ListenerList onValueChanged;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);
    bool canDrag() const { return isActiveAndEnabled() && interactable; }
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    void Awake() override;
    void LateUpdate() override;

private:
    float constrain(float v) const;
    void updateParts();
};

}  // namespace tb
