/*
 * Handles a button's taps, its runtime actions and the choice of its current look. A scripted tap
 * enters through tap(), which asks canTap(), tells the per-engine hook and then hands over to
 * click(); click() itself checks nothing. The look follows from the interactable and enabled flags
 * and the finger count set by the event system.
 */
#include "platform/ui/Button.hpp"

#include "platform/scene/Register.hpp"
#include "platform/ui/EnumCodec.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ListenerListCodec.hpp"

#include <algorithm>

namespace tb {

TB_ENUM_NAMES(Button::Transition, 3, "None", "ColorTint", "SpriteSwap");

TB_REGISTER_TYPE(Button) {
    TB_FIELD(interactable);
    TB_FIELD(transition);
    TB_FIELD(targetGraphic);
    TB_FIELD(normalColor);
    TB_FIELD(pressedColor);
    TB_FIELD(disabledColor);
    TB_FIELD(pressedSprite);
    TB_FIELD(disabledSprite);
    TB_FIELD(onClick);
    TB_OP(Tap);
    TB_OP(SetInteractable);
}

// Authored fields are copied one by one, so a new one must be added here or clones get its
// default. The action list, id counter and pressed count start fresh.
Button::Button(const Button& other)
    : Component(other),
      interactable(other.interactable),
      transition(other.transition),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor),
      pressedSprite(other.pressedSprite),
      disabledSprite(other.disabledSprite),
      onClick(other.onClick) {}

int Button::addAction(std::function<void()> action, std::string key) {
    // Ids count up and are not reused after a removal, so an old id does not match a newer action.
    const int id = nextActionId_++;
    actions_.push_back({id, std::move(key), std::move(action)});
    return id;
}

bool Button::removeAction(int id) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [id](const Action& a) { return a.id == id; });
    if (it == actions_.end()) return false;
    actions_.erase(it);
    return true;
}

int Button::removeActions(std::string_view key) {
    const auto before = actions_.size();
    std::erase_if(actions_, [key](const Action& a) { return a.key == key; });
    return int(before - actions_.size());
}

void Button::clearActions() { actions_.clear(); }

bool Button::tap() {
    if (!canTap()) return false;
    if (auto& hook = tapped.get()) hook(*this);
    click();
    return true;
}

void Button::click() {
    onClick.invoke();
    // Actions added or removed by this very tap take effect from the next one.
    const std::vector<Action> snapshot = actions_;
    for (const Action& a : snapshot)
        if (a.fn) a.fn();
}

Button::Look Button::look() const {
    // A switched-off button takes no taps, so it shows as disabled too.
    if (!interactable || !enabled()) return Look::Disabled;
    // Reached only when the button is switched on, so Disabled wins over a finger still held down.
    return pressed() ? Look::Pressed : Look::Normal;
}

Graphic* Button::shownGraphic() const {
    if (targetGraphic) return targetGraphic;
    return object() ? object()->GetComponent<Image>() : nullptr;
}

}  // namespace tb
