#include "platform/physics/PhysicsWorld.hpp"

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace tb {

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    struct OwnedBody {
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> body;
    };
    std::vector<OwnedBody> owned;

    ~Impl() {
        for (auto& o : owned) world.removeRigidBody(o.body.get());
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0, kGravity, 0));
    // A shuffled solver order would make two runs with the same inputs drift apart.
    impl_->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

void PhysicsWorld::step(float dt) { impl_->world.stepSimulation(dt, 0); }

btRigidBody* PhysicsWorld::addStaticBox(float cx, float cy, float cz, float hx, float hy, float hz,
                                        float yawDegrees) {
    Impl::OwnedBody o;
    o.shape = std::make_unique<btBoxShape>(btVector3(hx, hy, hz));
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(cx, cy, cz));
    t.setRotation(btQuaternion(btVector3(0, 1, 0), btRadians(yawDegrees)));
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, o.shape.get());
    info.m_startWorldTransform = t;
    info.m_friction = 1.0f;
    o.body = std::make_unique<btRigidBody>(info);
    impl_->world.addRigidBody(o.body.get());
    impl_->owned.push_back(std::move(o));
    return impl_->owned.back().body.get();
}

}  // namespace tb
