#pragma once
// A scene object: a name, a tag, an active flag, a transform, children and components.
#include "platform/core/Component.hpp"
#include "platform/core/Transform.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tb {

class Engine;
class Scene;

class SceneObject {
public:
    SceneObject(Engine* engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }
    SceneObject* parent() const;
    uint64_t id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Synchronous: Awake/OnEnable (or OnDisable) run for the whole subtree before this returns.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Destroy was called; the object goes at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // Components. AddComponent on an active object runs Awake and OnEnable at once.
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(addComponent(std::make_unique<T>()));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->object()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* c : transform_.children()) c->object()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // By registered type name (a base type's name matches derived components too).
    Component* getComponentByTypeName(std::string_view typeName) const;

    // A child by name or path ("A/B"), active or not.
    SceneObject* findChild(std::string_view path) const;
    // The path of names from the scene root, "Root/Child".
    std::string path() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    void onParentChanged();

    Engine* engine_;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true once the object is placed in a live scene
    bool destroyPending_ = false;
    bool building_ = false;  // made by the loader; lifecycle waits until the whole scene is built
};

// Activates or deactivates an object that a scene may leave unset.
inline void setActive(SceneObject* o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace tb
