/*
 * Works out world poses on demand by walking the parent chain, with no cached world values. World
 * setters convert to parent space and store through assign(), which raises version_ only on a real
 * change. setParent keeps parent_ and the parent's children_ list in step, and the hierarchy
 * queries rely on that link holding in both directions.
 */
#include "platform/core/Transform.hpp"

#include "platform/core/SceneObject.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace tb {

Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

void Transform::setPosition(const Vec3& p) { assign(localPosition_, parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(const Quat& q) {
    // Normalizing stops rounding errors from building up over repeated world rotations.
    assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

Mat4 Transform::localToWorld() const {
    Mat4 m =
        glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::transformPoint(const Vec3& local) const {
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes the outermost parent first, then position, rotation and scale at each level. With
// position x 1 and scale 2, world x 5 gives (5 - 1) / 2 = 2. An axis with zero scale has no
// inverse and gives 0.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 p = glm::inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // Nearly parallel vectors (within about 0.8 degrees) make the cross product vanish, so looking
    // straight up or down uses +Z as up.
    if (std::fabs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // Left-handed basis: right = up x forward.
    const Vec3 right = glm::normalize(glm::cross(up, dir));
    const Vec3 realUp = glm::cross(dir, right);
    glm::mat3 m(right, realUp, dir);
    setRotation(glm::quat_cast(m));
}

// The axis is in world space. Turning 90 degrees about +Y through the origin moves an object from
// (1, 0, 0) to (0, 0, -1).
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->isChildOf(this)) return;  // would make a loop
    // The world pose must be read before parent_ changes, since it is derived from the chain.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Under a parent with zero scale no local value can restore the world scale, so the world
        // value itself is stored.
        auto safeDiv = [](float v, float s) { return s != 0 ? v / s : v; };
        assign(localScale_, Vec3{safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    if (owner_) owner_->onParentChanged();
}

// Goes down one name per round. With duplicate names the first child wins and there is no
// backtracking; an empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : cur->children_)
            if (c->owner_ && c->owner_->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& c = parent_->children_;
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    // Clamped after the removal, so the index counts siblings without this one: among three
    // children, 9 becomes 2, the last place.
    index = std::clamp(index, 0, int(c.size()));
    c.insert(c.begin() + index, this);
}

}  // namespace tb
