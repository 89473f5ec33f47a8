/*
 * Finds the ad component by comparing type names, then invokes its operations and reads its field
 * by string, so this code needs no header of that component.
 */
#include "menus/AdManagerLink.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/TypeRegistry.hpp"

namespace menu_ads {

namespace {
constexpr const char* kType = "AdsController";

void call(const char* op) {
    tb::Component* m = manager();
    if (!m) return;
    // The registry reports failure as text, and an empty string means the operation ran.
    const std::string err = tb::TypeRegistry::get().invoke(*m, op);
    if (!err.empty()) tb::logf("{}.{}: {}", kType, op, err);
}
}  // namespace

tb::Component* manager() {
    tb::Engine* engine = tb::Engine::current();
    if (!engine || !tb::TypeRegistry::get().find(kType)) return nullptr;
    // A component already marked for destruction is passed over, so the search can find a live one
    // after it.
    for (tb::Component* c : engine->allComponents())
        if (!c->destroyPending() && c->object() && tb::isInstanceOf(*c, kType)) return c;
    return nullptr;
}

tb::SceneObject* loadingOverlay() {
    tb::Component* m = manager();
    if (!m) return nullptr;
    auto v = tb::TypeRegistry::get().getField(*m, "_LoadingScreen");
    return v ? v->toObject() : nullptr;
}

void showInterstitial1() { call("ShowInterstitial1"); }

void showBanner() { call("ShowBanner"); }

}  // namespace menu_ads
