/*
 * Ties an object's components, activity and place in the tree to the engine. The object changes
 * its own records first and then tells the engine, which therefore sees the new state. Parent
 * links live in the transform, and the object's parent, path and scene membership are derived from
 * them.
 */
#include "platform/core/SceneObject.hpp"

#include "platform/core/ByName.hpp"
#include "platform/core/Engine.hpp"

#include <algorithm>
#include <functional>

namespace tb {

SceneObject::SceneObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine), transform_(this) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::parent() const { return transform_.parent_ ? transform_.parent_->owner_ : nullptr; }

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->setObjectActive(this, active);
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set and the component stored before the engine is told, because Awake may run
    // inside that call and look at either.
    raw->object_ = this;
    components_.push_back(std::move(c));
    engine_->onComponentAdded(raw);
    return raw;
}

// Without the ByName hook only the exact type name matches, so a base type's name finds nothing.
// Components waiting to be destroyed are skipped.
Component* SceneObject::getComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyPending_ &&
            (ByName::isInstanceOf ? ByName::isInstanceOf(*c, typeName) : c->typeName() == typeName))
            return c.get();
    return nullptr;
}

SceneObject* SceneObject::findChild(std::string_view p) const {
    Transform* t = transform_.find(p);
    return t ? t->owner_ : nullptr;
}

std::string SceneObject::path() const {
    std::string p = name;
    for (const SceneObject* o = parent(); o; o = o->parent()) p = o->name + "/" + p;
    return p;
}

void SceneObject::onParentChanged() {
    // Scene membership follows the new parent; a parentless object is a root of its scene.
    Scene* newScene = parent() ? parent()->scene_ : scene_;
    // Uses the old scene, so it must come before mark overwrites scene_. Removing first also keeps
    // an object that stays a root from being listed twice.
    if (scene_) {
        auto& r = scene_->roots;
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
    }
    std::function<void(SceneObject*)> mark = [&](SceneObject* o) {
        o->scene_ = newScene;
        for (Transform* c : o->transform_.children_) mark(c->owner_);
    };
    mark(this);
    if (!parent() && scene_) scene_->roots.push_back(this);
    // The object's own flag is unchanged, but its new ancestors may change whether it is active in
    // the hierarchy. During loading this waits.
    if (!building_) engine_->setObjectActive(this, activeSelf_);
}

}  // namespace tb
