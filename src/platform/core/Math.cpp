/*
 * Converts between Euler degrees and quaternions and holds small angle and interpolation helpers,
 * all without state. Both conversions rest on the same order, Y * X * Z, so changing it in one
 * means changing it in the other.
 */
#include "platform/core/Math.hpp"

#include <cmath>

namespace tb {

Quat eulerToQuat(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts first: Z, then X, then Y.
    return qy * qx * qz;
}

float wrapDegrees(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    // A tiny negative such as -1e-9 plus 360 rounds to exactly 360 in float, which must become 0.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

Vec3 quatToEuler(const Quat& q) {
    // M = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In this product the third column's Y entry is -sin(x).
    const float sx = -m[2][1];
    float x, y, z;
    // Near 90 degrees of pitch, Y and Z turn about the same line, so Z is set to 0 and Y takes the
    // whole turn.
    if (std::fabs(sx) > 0.99999f) {
        x = std::copysign(glm::half_pi<float>(), sx);
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    } else {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-9f || lt < 1e-9f) return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const float c = glm::clamp(glm::dot(from, to) / (lf * lt), -1.0f, 1.0f);
    const float a = glm::degrees(std::acos(c));
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float moveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within reach prevents overshooting.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace tb
