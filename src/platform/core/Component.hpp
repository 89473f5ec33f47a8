#pragma once
// The base of every game and engine component. Lifecycle calls come from the engine in a fixed
// order (see Engine.hpp); components never call each other's lifecycle methods.
#include "platform/core/Routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tb {

class SceneObject;
class Transform;
class Collider;
struct Collision;
template <class T>
class TypeBuilder;

class Component {
public:
    Component() = default;
    // Copies carry the authored state only (used when cloning objects).
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // The registered type name; declare it with TB_COMPONENT(Name) in the class body.
    virtual std::string_view typeName() const = 0;

    SceneObject* object() const { return object_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyPending() const { return destroyPending_; }

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The per-frame calls. A component that does not override one reaches these defaults, which
    // note it so the engine stops calling it there: most of a scene's components have no Update.
    // (An override must not call these defaults, or it would be skipped from then on.)
    virtual void FixedUpdate() { idlePhases_ |= kIdleFixedUpdate; }
    virtual void Update() { idlePhases_ |= kIdleUpdate; }
    virtual void LateUpdate() { idlePhases_ |= kIdleLateUpdate; }
    virtual void OnGUI() { idlePhases_ |= kIdleOnGUI; }
    virtual void OnDestroy() {}

    // Physics messages; `other` is the other collider of the pair.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*c*/) {}
    virtual void OnCollisionStay(const Collision& /*c*/) {}
    virtual void OnCollisionExit(const Collision& /*c*/) {}

    // Timed sequences. They run at once up to their first wait, then resume in the engine's
    // sequence phase; deactivating the object or destroying the component stops them.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Delayed calls of a registered operation by name, in game seconds. They survive
    // deactivation and are dropped when the component is destroyed.
    void Invoke(std::string_view operation, float delaySeconds);
    void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;  // OnDestroy ran
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4, kIdleOnGUI = 8;
    unsigned char idlePhases_ = 0;  // per-frame calls this component does not override
    unsigned char inPasses_ = 0;    // the engine's per-frame lists it is in (same bits)
    std::uint64_t order_ = 0;       // its place in creation order
};

}  // namespace tb

// Declares the registered type name of a component class and its registration body, which
// TB_REGISTER_TYPE(Name) defines in the class's .cpp file.
#define TB_COMPONENT(Name)                                           \
public:                                                              \
    static constexpr std::string_view kTypeName = #Name;             \
    std::string_view typeName() const override { return kTypeName; } \
    static void describeType(::tb::TypeBuilder<Name>& t);            \
                                                                     \
public:

// The same for an abstract base type: registered, but every instance is of a derived type.
#define TB_ABSTRACT_COMPONENT(Name)                       \
public:                                                   \
    static constexpr std::string_view kTypeName = #Name;  \
    static void describeType(::tb::TypeBuilder<Name>& t); \
                                                          \
public:
