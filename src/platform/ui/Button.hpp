#pragma once
// A tappable element. A tap is a pointer or touch pressed on the button and released over it
// while the button is active and interactable; it runs the authored onClick listeners, then the
// runtime actions added by code, each in the order they were added.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/ui/ListenerList.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Graphic;

class Button : public Component {
    TB_COMPONENT(Button)
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class Look { Normal, Pressed, Disabled };

    Button() = default;
    // Copies get the authored state; runtime actions belong to the original.
    Button(const Button& other);

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Graphic* targetGraphic = nullptr;  // the graphic that shows the look; default: the Image here
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressedSprite;  // SpriteSwap looks; empty keeps the image's own sprite
    std::string disabledSprite;
    ListenerList onClick;

    // Runtime actions. The key lets a screen remove the actions it added without knowing ids.
    int addAction(std::function<void()> action, std::string key = {});
    bool removeAction(int id);
    int removeActions(std::string_view key);
    void clearActions();
    size_t actionCount() const { return actions_.size(); }

    // True when a tap would be taken now.
    bool canTap() const { return isActiveAndEnabled() && interactable; }
    // A tap from a script: the same checks as a real one; false when it was ignored.
    bool tap();
    // Told of every tap that lands, before its listeners run (a recording keeps the taps that
    // scripts and the autopilot make outside the frame's own touch handling).
    static inline PerEngine<std::function<void(Button&)>> tapped;
    // The registered operation of the same: scripts and listener lists reach it by name.
    void Tap() { tap(); }
    // Listeners then runtime actions, without the checks.
    void click();

    void SetInteractable(bool on) { interactable = on; }
    Look look() const;
    bool pressed() const { return pressedBy_ > 0; }
    Graphic* shownGraphic() const;

    // Event system only.
    void setPressedCount(int fingers) { pressedBy_ = fingers; }

private:
    struct Action {
        int id;
        std::string key;
        std::function<void()> fn;
    };
    std::vector<Action> actions_;
    int nextActionId_ = 1;
    int pressedBy_ = 0;
};

}  // namespace tb
