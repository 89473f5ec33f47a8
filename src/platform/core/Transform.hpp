#pragma once
// Position, rotation and scale of a scene object, local to its parent.
#include "platform/core/Math.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tb {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* object() const { return owner_; }

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) { assign(localPosition_, p); }
    void setLocalRotation(const Quat& q) { assign(localRotation_, glm::normalize(q)); }
    void setLocalScale(const Vec3& s) { assign(localScale_, s); }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { assign(localRotation_, eulerToQuat(e)); }

    // Goes up by one whenever the local pose takes a new value, so a system that keeps copies
    // of world poses (physics) can tell an unchanged chain of transforms from its counters alone,
    // without comparing poses or working out world values. Parents are not counted here: walk
    // the chain and compare each level's counter and parent.
    uint64_t version() const { return version_; }

    // World pose through the parent chain.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Rotates by Euler degrees about the local axes.
    void rotate(const Vec3& eulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(eulerDegrees)); }
    // Turns +Z toward the target, keeping `worldUp` up.
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    // Rotates the object about a world point and axis by `degrees`.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Moves under a new parent (nullptr: a root). With worldPositionStays the world pose is kept.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform* ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);

private:
    template <class T>
    void assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        ++version_;
    }

    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

}  // namespace tb
