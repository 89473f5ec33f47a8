/*
 * Keeps the enabled panels in one shared stack, the latest enabled on top, and lets a key close
 * the top one. Panels enter in OnEnable and leave in OnDisable or OnDestroy; EscapeKey falls back
 * to onBack when no panel is open.
 */
#include "platform/ui/ClosablePanel.hpp"

#include "platform/core/SceneObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/ListenerListCodec.hpp"

#include <algorithm>

namespace tb {
namespace {
// The pointers do not own the panels, so a panel must be removed before it is destroyed.
std::vector<ClosablePanel*>& stack() {
    static std::vector<ClosablePanel*> s;
    return s;
}
void forget(ClosablePanel* p) {
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), p), s.end());
}
}  // namespace

void ClosablePanel::Close() {
    if (onClose.empty()) {
        if (object()) object()->SetActive(false);
        return;
    }
    // With listeners present, closing is left entirely to them.
    onClose.invoke();
}

void ClosablePanel::OnEnable() {
    // Removing first keeps each panel in the stack once and moves a re-enabled one to the top.
    forget(this);
    stack().push_back(this);
}

void ClosablePanel::OnDisable() { forget(this); }
void ClosablePanel::OnDestroy() { forget(this); }

// This is the live stack, so closing panels while looping over it can invalidate the loop.
const std::vector<ClosablePanel*>& ClosablePanel::open() { return stack(); }

ClosablePanel* ClosablePanel::topmost() {
    auto& s = stack();
    for (auto it = s.rbegin(); it != s.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

bool ClosablePanel::closeTopmost() {
    ClosablePanel* top = topmost();
    if (!top) return false;
    top->Close();
    // A close that left the panel open (its button is not interactable now) still counts: the
    // key must not also pause behind it.
    return true;
}

void EscapeKey::Press() {
    if (!ClosablePanel::closeTopmost()) onBack.invoke();
}

void EscapeKey::Update() {
    // Both keys in one frame still give a single Press.
    if (Input::getKeyDown("Escape") || (alsoP && Input::getKeyDown("P"))) Press();
}

TB_REGISTER_TYPE(ClosablePanel) {
    TB_FIELD(onClose);
    TB_OP(Close);
}

TB_REGISTER_TYPE(EscapeKey) {
    TB_FIELD(alsoP);
    TB_FIELD(onBack);
    TB_OP(Press);
}

}  // namespace tb
