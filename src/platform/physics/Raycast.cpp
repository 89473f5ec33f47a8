/*
 * Finds the nearest solid surface along a segment. Bullet's broadphase proposes objects whose
 * bounds the ray crosses, and each one's shape is tested exactly: boxes and spheres by closed
 * formulas here, other shapes by Bullet's own ray test. The candidates share one running result
 * whose fraction only shrinks, so the order in which they arrive does not decide which surface is
 * nearest.
 */
#include "platform/physics/Raycast.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

namespace tb {
namespace {

// Segment o + t*d, t in [0, best), against an axis-aligned box of half extents h about the origin.
bool segmentBox(const btVector3& o, const btVector3& d, const btVector3& h, float& best, btVector3& normal) {
    // Each axis narrows the span of t inside the box. With o.x = -3, d.x = 4 and h.x = 1, x gives
    // 0.5 to 1, so the segment enters at 0.5 through the low face, normal -x.
    float tEnter = 0.0f, tExit = best;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // A segment parallel to this pair of faces never crosses them, and dividing by d[a] would
        // blow up; it misses unless it already runs between them.
        if (std::abs(d[a]) < 1e-12f) {
            if (o[a] < -h[a] || o[a] > h[a]) return false;
            continue;
        }
        float t1 = (-h[a] - o[a]) / d[a];
        float t2 = (h[a] - o[a]) / d[a];
        float sign = -1.0f;  // entering through the low face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = a;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
        // Also rejects a box wholly behind the start, where tExit is negative while tEnter never
        // drops below 0.
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0) return false;  // started inside
    best = tEnter;
    normal.setZero();
    normal[enterAxis] = enterSign;
    return true;
}

bool segmentSphere(const btVector3& o, const btVector3& d, float r, float& best, btVector3& normal) {
    const float a = d.dot(d);
    // Half the usual linear coefficient, which cancels the 2 and 4 of the quadratic formula. For o
    // = (-3,0,0), d = (4,0,0), r = 1: a = 16, b = -12, c = 8, disc = 16, t = (12 - 4) / 16 = 0.5.
    const float b = o.dot(d);
    const float c = o.dot(o) - r * r;
    if (c <= 0.0f || a <= 0.0f) return false;  // inside, or no segment
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f || t >= best) return false;
    best = t;
    normal = (o + d * t).normalized();
    return true;
}

struct Caster {
    btVector3 from, to;
    RayHit result;

    // Compounds recurse with the parent's object, so a hit on a child reports the whole object.
    void shape(const btCollisionObject* object, const btCollisionShape* s, const btTransform& xf) {
        if (s->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(s);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                shape(object, compound->getChildShape(i), xf * compound->getChildTransform(i));
            return;
        }
        const btTransform inv = xf.inverse();
        const btVector3 o = inv * from;
        // Only rotated, not normalised, so t stays the same fraction of the segment in local and
        // world space.
        const btVector3 d = inv.getBasis() * (to - from);
        float best = result.fraction;
        btVector3 n;
        bool hit = false;
        switch (s->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                hit = segmentBox(o, d, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), best, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                hit = segmentSphere(o, d, static_cast<const btSphereShape*>(s)->getRadius(), best, n);
                break;
            default: {
                // This test takes world-space ends and returns a world-space normal, so it fills
                // the result itself and skips the conversion below.
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                cb.m_closestHitFraction = result.fraction;
                cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
                btTransform a, b;
                a.setIdentity();
                b.setIdentity();
                a.setOrigin(from);
                b.setOrigin(to);
                btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), s, xf, cb);
                if (cb.hasHit() && cb.m_closestHitFraction < result.fraction) {
                    result.hit = true;
                    result.fraction = cb.m_closestHitFraction;
                    result.normal = cb.m_hitNormalWorld.normalized();
                    result.object = object;
                }
                return;
            }
        }
        if (!hit) return;
        result.hit = true;
        result.fraction = best;
        result.normal = xf.getBasis() * n;
        result.object = object;
    }
};

struct Broadphase : btBroadphaseRayCallback {
    Caster& caster;
    const btCollisionObject* ignore;
    Broadphase(Caster& c, const btCollisionObject* ign) : caster(c), ignore(ign) {
        btVector3 dir = c.to - c.from;
        dir.normalize();
        for (int a = 0; a < 3; ++a) {
            // A zero component gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[a] = dir[a] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0.0f;
        }
        // With a unit dir this is the segment's length in world units, not a 0 to 1 fraction.
        m_lambda_max = dir.dot(c.to - c.from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Objects without contact response, such as triggers, do not stop the ray.
        if (object == ignore || !object->hasContactResponse()) return true;
        caster.shape(object, object->getCollisionShape(), object->getWorldTransform());
        return true;
    }
};

}  // namespace

RayHit raycastSolid(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    const btCollisionObject* ignore) {
    Caster caster{from, to, {}};
    Broadphase cb(caster, ignore);
    world.getBroadphase()->rayTest(from, to, cb);
    // The point is filled in only on a hit, once the nearest fraction is final.
    if (caster.result.hit) caster.result.point = from.lerp(to, caster.result.fraction);
    return caster.result;
}

}  // namespace tb
