#pragma once
// The Bullet world every body and collider of a scene lives in. Plain class: the engine subsystem
// owns one.
#include <memory>

class btDiscreteDynamicsWorld;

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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
