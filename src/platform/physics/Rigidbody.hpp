#pragma once
// A rigid body: dynamic (moved by the physics step, which writes its pose back to the transform)
// or kinematic (follows its transform, pushes dynamic bodies, is pushed by nothing). Its colliders
// are those on its object and on descendants that have no Rigidbody of their own.
//
// Settings are plain fields so scenes and scripts can set them; the physics step applies changes
// before it runs. Placing a dynamic body through its transform teleports it and clears its
// velocity.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

class btRigidBody;

namespace tb {

class Rigidbody : public Component {
    TB_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping, per second
    float angularDrag = 0.05f;  // angular damping, per second
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 centerOfMass{0, 0, 0};  // in the object's local space
    // Constraints, in world axes.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    void SetKinematic(bool on) { isKinematic = on; }
    void SetUseGravity(bool on) { useGravity = on; }
    // The six freeze flags as bits: position X, Y, Z, then rotation X, Y, Z.
    int freezeMask() const {
        return (freezePositionX << 0) | (freezePositionY << 1) | (freezePositionZ << 2) | (freezeRotationX << 3) |
            (freezeRotationY << 4) | (freezeRotationZ << 5);
    }
    void FreezeAll();
    void UnfreezeAll();

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(const Vec3& w);
    void addForce(const Vec3& force);  // newtons, through the centre of mass, for the next step
    void addImpulse(const Vec3& impulse);

    // The Bullet body (built on demand); for the vehicle package. Null while not in a world.
    btRigidBody* native();

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsSystem;
    // Set before the body exists; applied when it is built.
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
};

}  // namespace tb
