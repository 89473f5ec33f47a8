#pragma once
// A headless engine with flat ground and a 12 m bus built the way the scenes build it (Rigidbody,
// body box, CarController), stepped one physics step per frame. The vehicle package's process-wide
// state is cleared around every test.
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/TouchDrive.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tbtest {

struct BusTest : ::testing::Test {
    static constexpr float kStep = 0.02f;
    tb::Engine engine;

    void SetUp() override {
        auto* ground = engine.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<tb::BoxCollider>()->setSize({600, 1, 600});
    }
    void TearDown() override {}

    // A bus standing on the ground at (x, z), nose along +Z.
    tb::CarController* bus(const char* name, float x = 0, float z = 0, bool kinematic = false) {
        auto* o = engine.createObject(name);
        o->transform().setPosition({x, 1.1f, z});
        auto* rb = o->AddComponent<tb::Rigidbody>();
        rb->setMass(12000);
        rb->SetKinematic(kinematic);
        auto* box = o->AddComponent<tb::BoxCollider>();
        box->setCenter({0, 0.8f, 0});
        box->setSize({2.55f, 2.9f, 12});
        return o->AddComponent<tb::CarController>();
    }

    // One frame the way a host runs it: the input's frame begins (keys pressed and released since
    // the last frame take effect), the engine's frame, the input's frame ends.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            tb::InputFeed::beginFrame();
            engine.frame(kStep);
            tb::InputFeed::endFrame(kStep);
        }
    }
    void run(float seconds) { step(int(std::lround(seconds / kStep))); }
    // Steps until the condition holds, at most `seconds`; returns whether it held.
    bool runUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < int(seconds / kStep); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
};

}  // namespace tbtest
