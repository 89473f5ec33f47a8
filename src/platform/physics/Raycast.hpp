#pragma once
// Ray casts against solid things only, exact for boxes and spheres. Bullet's general ray test
// against convex shapes is iterative and loses centimetres on the large boxes that make up roads,
// which is enough to drop a wheel through the ground.
#include <LinearMath/btVector3.h>

class btCollisionWorld;
class btCollisionObject;

namespace tb {

struct RayHit {
    bool hit = false;
    float fraction = 1.0f;  // along from -> to
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    const btCollisionObject* object = nullptr;
};

// The closest object with contact response (no trigger zones) that the segment from -> to enters,
// skipping `ignore`. A segment that starts inside a shape does not hit that shape.
RayHit raycastSolid(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    const btCollisionObject* ignore = nullptr);

}  // namespace tb
