#pragma once
// A rigid body: dynamic (moved by the physics step, which writes its pose back to the transform)
// or kinematic (follows its transform, pushes dynamic bodies, is pushed by nothing). Its colliders
// are those on its object and on descendants that have no Rigidbody of their own.
//
// Settings are fields scenes and scripts set by name and code through the setters; the physics
// step applies changes before it runs. Placing a dynamic body through its transform teleports it and clears its
// velocity.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <cstdint>

class btRigidBody;

namespace tb {

class Rigidbody : public Component {
    TB_COMPONENT(Rigidbody)
public:
    float mass() const { return mass_; }
    void setMass(float m) { write(mass_, m); }
    float drag() const { return drag_; }  // linear damping, per second
    void setDrag(float d) { write(drag_, d); }
    float angularDrag() const { return angularDrag_; }  // angular damping, per second
    void setAngularDrag(float d) { write(angularDrag_, d); }
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on) { write(useGravity_, on); }
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool on) { write(isKinematic_, on); }
    const Vec3& centerOfMass() const { return centerOfMass_; }  // in the object's local space
    void setCenterOfMass(const Vec3& c) { write(centerOfMass_, c); }
    // Constraints, in world axes.
    bool freezePositionX() const { return freezePositionX_; }
    bool freezePositionY() const { return freezePositionY_; }
    bool freezePositionZ() const { return freezePositionZ_; }
    bool freezeRotationX() const { return freezeRotationX_; }
    bool freezeRotationY() const { return freezeRotationY_; }
    bool freezeRotationZ() const { return freezeRotationZ_; }
    void setFreezePositionX(bool on) { write(freezePositionX_, on); }
    void setFreezePositionY(bool on) { write(freezePositionY_, on); }
    void setFreezePositionZ(bool on) { write(freezePositionZ_, on); }
    void setFreezeRotationX(bool on) { write(freezeRotationX_, on); }
    void setFreezeRotationY(bool on) { write(freezeRotationY_, on); }
    void setFreezeRotationZ(bool on) { write(freezeRotationZ_, on); }
    // The six freeze flags as bits: position X, Y, Z, then rotation X, Y, Z.
    int freezeMask() const {
        return (freezePositionX_ << 0) | (freezePositionY_ << 1) | (freezePositionZ_ << 2) | (freezeRotationX_ << 3) |
            (freezeRotationY_ << 4) | (freezeRotationZ_ << 5);
    }
    void FreezeAll();
    void UnfreezeAll();

    // Goes up by one whenever a setting takes a new value (through the setters, content or
    // scripts); the physics step applies the changed settings before it runs.
    uint64_t version() const { return version_; }
    // Content and scripts wrote a field by name.
    void fieldsWritten() { changed(); }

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
    template <class V>
    void write(V& field, const V& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    void changed();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Vec3 centerOfMass_{0, 0, 0};
    bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
    bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
    uint64_t version_ = 0;

    friend class PhysicsSystem;
    // Set before the body exists; applied when it is built.
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngularVelocity_{0, 0, 0};
};

}  // namespace tb
