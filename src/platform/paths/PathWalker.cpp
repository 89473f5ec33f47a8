#include "platform/paths/PathWalker.hpp"

#include "platform/core/Engine.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

TB_REGISTER_TYPE(PathWalker) {
    TB_FIELD(pathContainer);
    TB_FIELD(startPoint);
    TB_FIELD(reverse);
    TB_FIELD(waypoints);
    TB_FIELD(speed);
    TB_FIELD(turnSpeed);
    TB_FIELD(moveOnStart);
    TB_OP(SetPathContainer);
    TB_OP(StartMoving);
    TB_OP(StopMoving);
}

void PathWalker::SetPathContainer(PathContainer* path) {
    pathContainer = path;
    if (path) waypoints = path->waypoints();
}

void PathWalker::Start() {
    if (moveOnStart) StartMoving();
}

void PathWalker::StartMoving() {
    if (pathContainer) waypoints = pathContainer->waypoints();
    route_.clear();
    for (Transform* w : waypoints) route_.push_back(w ? w->object()->id() : 0);
    finished_ = false;
    moving_ = false;
    const int n = int(route_.size());
    if (n == 0) {
        logf("PathWalker on {}: no waypoints to walk", object()->path());
        finish();
        return;
    }
    // Back on the path it walked last, at the place it left it.
    putBackOnPath();
    targetIndex_ = std::clamp(startPoint, 0, n - 1);
    moving_ = true;
    rememberPlaceOnPath();
}

void PathWalker::StopMoving() {
    rememberPlaceOnPath();
    moving_ = false;
}

Transform* PathWalker::resolve(int index) const {
    if (index < 0 || index >= int(route_.size()) || route_[size_t(index)] == 0) return nullptr;
    SceneObject* o = object()->engine().objectById(route_[size_t(index)]);
    return o && !o->destroyPending() ? &o->transform() : nullptr;
}

void PathWalker::advance() {
    targetIndex_ += reverse ? -1 : 1;
    if (targetIndex_ < 0 || targetIndex_ >= int(route_.size())) finish();
}

void PathWalker::finish() {
    moving_ = false;
    finished_ = true;
}

void PathWalker::face(const Vec3& direction, float dt) {
    const Vec3 flat(direction.x, 0.0f, direction.z);
    if (glm::length(flat) < 1e-5f) return;
    // Yaw only: a walker stays upright on a path that climbs.
    const float yaw = std::atan2(flat.x, flat.z);
    const Quat wanted = glm::angleAxis(yaw, Vec3(0, 1, 0));
    if (turnSpeed <= 0.0f) {
        transform().setRotation(wanted);
        return;
    }
    const Quat now = transform().rotation();
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(now, wanted)))));
    const float step = turnSpeed * dt;
    if (angle <= step || angle < 1e-3f) transform().setRotation(wanted);
    else transform().setRotation(glm::slerp(now, wanted, step / angle));
}

void PathWalker::Update() {
    if (!moving_) return;
    // A walker is on its path the way a passenger is on a moving bus: first carried along with
    // however the path moved since the last frame, then walking on it at its own speed.
    carryWithPath();
    const float dt = Time::deltaTime();
    float budget = std::max(0.0f, speed) * dt;
    // Every waypoint reached within this frame's distance is passed, so a fast walker on a
    // dense path keeps its speed instead of stopping once per waypoint.
    while (moving_) {
        Transform* target = resolve(targetIndex_);
        if (!target) {
            advance();  // that waypoint was destroyed: go on to the next one
            continue;
        }
        const Vec3 here = transform().position();
        const Vec3 to = target->position() - here;
        const float dist = glm::length(to);
        if (dist > 1e-6f) face(to, dt);
        if (dist <= budget) {
            transform().setPosition(target->position());
            budget -= dist;
            advance();
            continue;
        }
        if (budget > 0.0f) transform().setPosition(here + to * (budget / dist));
        break;
    }
    rememberPlaceOnPath();
}

void PathWalker::putBackOnPath() {
    if (!pathContainer || ridePath_ != pathContainer->object()->id()) return;
    const Transform& p = pathContainer->transform();
    transform().setPosition(p.transformPoint(rideLocal_));
    transform().setRotation(p.rotation() * rideRotation_);
}

void PathWalker::carryWithPath() {
    if (!pathContainer || ridePath_ != pathContainer->object()->id()) return;
    // Only the path's own move since the last frame: a push the walker got meanwhile stays.
    const Transform& p = pathContainer->transform();
    const Quat turn = p.rotation() * glm::inverse(ridePathRotation_);
    transform().setPosition(p.position() + turn * (transform().position() - ridePathPosition_));
    transform().setRotation(glm::normalize(turn * transform().rotation()));
}

void PathWalker::rememberPlaceOnPath() {
    if (!pathContainer) {
        ridePath_ = 0;
        return;
    }
    const Transform& p = pathContainer->transform();
    ridePath_ = pathContainer->object()->id();
    rideLocal_ = p.inverseTransformPoint(transform().position());
    rideRotation_ = glm::inverse(p.rotation()) * transform().rotation();
    ridePathPosition_ = p.position();
    ridePathRotation_ = p.rotation();
}

}  // namespace tb
