#pragma once
// The Bullet world every body and collider of a scene lives in. Plain class: the engine subsystem
// owns one, and tools or benchmarks can make their own without an engine.
#include <memory>

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace tb {

class PhysicsWorld {
public:
    static constexpr float kStep = 0.02f;  // the only step length the game ever uses
    static constexpr float kGravity = -9.81f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    btDiscreteDynamicsWorld& bullet();

    // One step of exactly dt seconds. No interpolation, no sub-stepping: the same sequence of
    // calls gives the same poses, bit for bit.
    void step(float dt = kStep);

    // A static box (centre, half extents, yaw in degrees), owned by this world. For tools and
    // benchmarks that build ground and walls without scene objects.
    btRigidBody* addStaticBox(float cx, float cy, float cz, float hx, float hy, float hz,
                              float yawDegrees = 0.0f);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
