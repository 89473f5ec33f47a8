/*
 * Makes new objects in a scene, either by building a template's JSON or by copying a live subtree.
 * The copy runs in three passes: the tree and its components are created while a map from old to
 * new objects is filled, then reference fields are redirected through that map, and only then is
 * the tree handed to activateBuilt.
 */
#include "platform/scene/Instantiate.hpp"

#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <functional>

namespace tb {

SceneObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent) {
    if (!tmpl) {
        log("Instantiate: no template");
        return nullptr;
    }
    Engine& engine = Engine::get();
    SceneObject* parentObj = parent ? parent->object() : nullptr;
    // The parent's own scene wins, so the new object joins its parent's scene even when another
    // one is active.
    Scene* scene = parentObj && parentObj->scene() ? parentObj->scene() : engine.activeScene();
    if (!scene) {
        log("Instantiate: no scene is loaded");
        return nullptr;
    }
    auto built =
        buildObjects(engine, *scene, parentObj, tmpl->data, tmpl->file, "", ContentLibrary::current(), true, true);
    return built.roots.empty() ? nullptr : built.roots.front();
}

SceneObject* Instantiate(SceneObject* original, Transform* parent) {
    if (!original) return nullptr;
    Engine& engine = original->engine();
    SceneObject* parentObj = parent ? parent->object() : nullptr;
    Scene* scene = parentObj && parentObj->scene() ? parentObj->scene() : engine.activeScene();
    if (!scene) scene = original->scene();
    ObjectRemap remap;
    std::vector<Component*> copies;
    std::function<SceneObject*(SceneObject*, SceneObject*)> copy = [&](SceneObject* src, SceneObject* under) {
        SceneObject* o = engine.createBuildingObject(*scene, src->name, under);
        remap[src] = o;
        o->tag = src->tag;
        o->SetActive(src->activeSelf());
        o->transform().setLocalPosition(src->transform().localPosition());
        o->transform().setLocalRotation(src->transform().localRotation());
        o->transform().setLocalScale(src->transform().localScale());
        for (auto& c : src->components()) {
            if (c->destroyPending()) continue;
            const TypeInfo* t = TypeRegistry::get().typeOf(*c);
            // A type without a clone function loses only this component; the rest of the object is
            // still copied.
            if (!t || !t->clone) {
                logf("Instantiate: {} on {} cannot be copied", c->typeName(), src->path());
                continue;
            }
            copies.push_back(o->addComponent(t->clone(*c)));
        }
        for (Transform* k : src->transform().children()) copy(k->object(), o);
        return o;
    };
    SceneObject* root = copy(original, parentObj);
    // Copied local values mean something else without the old parent: a child at local x 1 under
    // an unrotated, unscaled parent at x 10 has to end at 11, not 1.
    if (!parentObj) {
        // A root copy keeps the original's world pose.
        root->transform().setPosition(original->transform().position());
        root->transform().setRotation(original->transform().rotation());
    }
    auto& reg = TypeRegistry::get();
    // This waits until the whole tree exists, since a field may refer to an object copied later
    // than its owner.
    for (Component* c : copies) {
        const TypeInfo* t = reg.typeOf(*c);
        std::function<void(const TypeInfo&)> apply = [&](const TypeInfo& ti) {
            for (auto& f : ti.fields)
                if (f.remap) f.remap(*c, remap);
            // A type's entry holds only the fields it declares itself, so the walk goes on through
            // its registered bases.
            for (auto& b : ti.bases)
                if (const TypeInfo* bt = reg.find(b)) apply(*bt);
        };
        if (t) apply(*t);
    }
    engine.activateBuilt({root});
    return root;
}

}  // namespace tb
