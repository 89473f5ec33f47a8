#pragma once
// Vectors, rotations and colours. Coordinates are metres, +Y up, +Z forward, +X right; a positive
// turn about +Y turns +Z toward +X. Authored Euler angles are degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Euler degrees (Z, then X, then Y) to a rotation.
Quat eulerToQuat(const Vec3& degrees);
// A rotation back to Euler degrees, each in [0, 360).
Vec3 quatToEuler(const Quat& q);
// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float deg);
// Signed angle in degrees from `from` to `to` about `axis`.
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
float clamp01(float v);
float lerp(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);

}  // namespace tb
