// Headless handling check for the bus: drives a 12 m bus on flat ground through a fixed set of
// manoeuvres, prints each figure against its allowed range and exits non-zero when one is out.
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/vehicle/BusDynamics.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tb::BusDynamics;
using tb::DriveInput;

constexpr float kDt = tb::PhysicsWorld::kStep;
constexpr float kRestHeight = 1.05f;

// One bus on a large flat ground slab, stepped the way the game steps it.
struct Run {
    tb::BusTuning tuning;
    tb::PhysicsWorld world;
    tb::BusChassis chassis;
    std::unique_ptr<BusDynamics> bus;
    float time = 0.0f;

    Run() {
        world.addStaticBox(0, -0.5f, 0, 3000, 0.5f, 3000);
        chassis = tb::makeBusChassis(tuning, {0, kRestHeight, 0});
        world.bullet().addRigidBody(chassis.body.get());
        bus = std::make_unique<BusDynamics>(world.bullet(), *chassis.body, tuning);
        for (int i = 0; i < 100; ++i) step({});  // settle on the springs
        time = 0.0f;
    }
    ~Run() {
        bus.reset();
        world.bullet().removeRigidBody(chassis.body.get());
    }

    void step(const DriveInput& in) {
        bus->setInput(in);
        bus->fixedStep(kDt);
        world.step(kDt);
        time += kDt;
    }
    // Drives until the condition holds or the time runs out; returns whether it held.
    bool driveUntil(const DriveInput& in, float limit, const std::function<bool()>& done) {
        for (float t = 0; t < limit; t += kDt) {
            if (done()) return true;
            step(in);
        }
        return done();
    }
    float kmh() const { return bus->speedKmh(); }
    btVector3 position() const { return chassis.body->getWorldTransform().getOrigin(); }
    btVector3 nose() const { return chassis.body->getWorldTransform().getBasis().getColumn(2); }
    btVector3 up() const { return chassis.body->getWorldTransform().getBasis().getColumn(1); }
    float headingDegrees() const {
        const btVector3 n = nose();
        return btDegrees(std::atan2(n.x(), n.z()));
    }
    float tiltDegrees() const { return btDegrees(std::acos(std::clamp(float(up().y()), -1.0f, 1.0f))); }
    void reachKmh(float kmhWanted) {
        driveUntil({1, 0, 0, false}, 120, [&] { return kmh() >= kmhWanted; });
    }
};

struct Figure {
    std::string name;
    float value;
    float low, high;
    std::string unit;
};

std::vector<Figure> figures;
std::vector<std::string> failures;

void report(const std::string& name, float value, float low, float high, const std::string& unit) {
    figures.push_back({name, value, low, high, unit});
    const bool ok = std::isfinite(value) && value >= low && value <= high;
    std::printf("%-44s %8.2f %-5s [%g .. %g] %s\n", name.c_str(), value, unit.c_str(), low, high,
                ok ? "ok" : "OUT OF RANGE");
    if (!ok) failures.push_back(name);
}

void check(const std::string& name, bool ok, const std::string& detail) {
    std::printf("%-44s %-22s %s\n", name.c_str(), detail.c_str(), ok ? "ok" : "FAILED");
    if (!ok) failures.push_back(name);
}

void topSpeed() {
    Run r;
    float best = 0;
    r.driveUntil({1, 0, 0, false}, 120, [&] {
        best = std::max(best, r.kmh());
        return false;
    });
    report("top speed, highest gear", best, 55, 70, "km/h");
    check("  ends in the highest gear", r.bus->gear() == r.bus->forwardGearCount(),
          "gear " + std::to_string(r.bus->gear()));
}

void reverseSpeed() {
    Run r;
    r.bus->shiftDown();
    float best = 0;
    r.driveUntil({1, 0, 0, false}, 40, [&] {
        best = std::max(best, -r.kmh());
        return false;
    });
    report("reverse top speed", best, 12, 16, "km/h");
}

void zeroToThirty() {
    Run r;
    const bool reached = r.driveUntil({1, 0, 0, false}, 30, [&] { return r.kmh() >= 30; });
    report("0 to 30 km/h", reached ? r.time : INFINITY, 4, 8, "s");
}

void turningCircle() {
    Run r;
    const float cruise = 8.0f;
    auto cruiseInput = [&] {
        return DriveInput{std::clamp((cruise - r.kmh()) * 0.3f, 0.0f, 1.0f), 0, 1, false};
    };
    for (int i = 0; i < int(20 / kDt); ++i) r.step(cruiseInput());
    // Kerb to kerb: the path of the outer front wheel (the left one in a right turn).
    std::vector<glm::vec3> outer, centre;
    for (int i = 0; i < int(45 / kDt); ++i) {
        r.step(cruiseInput());
        if (i % 5 == 0) {
            outer.push_back(r.bus->wheelPosition(0));
            const btVector3 p = r.position();
            centre.push_back({p.x(), p.y(), p.z()});
        }
    }
    auto across = [](const std::vector<glm::vec3>& pts) {
        float d = 0;
        for (size_t i = 0; i < pts.size(); ++i)
            for (size_t j = i + 1; j < pts.size(); ++j) {
                const glm::vec2 a(pts[i].x, pts[i].z), b(pts[j].x, pts[j].z);
                d = std::max(d, glm::length(a - b));
            }
        return d;
    };
    report("turning circle, kerb to kerb", across(outer), 18, 26, "m");
    std::printf("%-44s %8.2f m\n", "  (centre of the bus)", across(centre));
}

void brakingDistance() {
    Run r;
    r.reachKmh(40);
    const btVector3 start = r.position();
    const float from = r.kmh();
    r.driveUntil({0, 1, 0, false}, 20, [&] { return std::abs(r.bus->forwardSpeed()) < 0.05f; });
    const float distance = (r.position() - start).length();
    report("40 km/h to stop, full brake", distance, 0, 20, "m");
    std::printf("%-44s %8.2f km/h, %.2f s\n", "  (braking from)", from, r.time);
}

void fullLockAtForty() {
    Run r;
    r.reachKmh(40);
    const float from = r.kmh();
    float worst = 0;
    bool wheelsDown = true;
    r.driveUntil({1, 0, 1, false}, 15, [&] {
        worst = std::max(worst, r.tiltDegrees());
        return false;
    });
    for (int i = 0; i < r.bus->wheelCount(); ++i) wheelsDown = wheelsDown && r.bus->wheelOnGround(i);
    report("full lock from 40 km/h: worst body tilt", worst, 0, 25, "deg");
    std::printf("%-44s %8.2f km/h\n", "  (entered at)", from);
    check("  upright on four wheels after 15 s", r.up().y() > 0.97f && wheelsDown,
          "up.y " + std::to_string(r.up().y()));
}

void wallAtTopSpeed() {
    Run r;
    // Up to speed on a clear road first, then the wall appears ahead.
    r.driveUntil({1, 0, 0, false}, 120, [&] { return r.bus->gear() == r.bus->forwardGearCount() && r.kmh() >= 60; });
    const float from = r.kmh();
    const float noseReach = r.tuning.bodyCenter.z + r.tuning.bodyHalfExtents.z;
    const float wallNear = float(r.position().z()) + noseReach + 15.0f;
    r.world.addStaticBox(0, 2, wallNear + 0.5f, 20, 2, 0.5f);
    float furthest = -INFINITY;
    r.driveUntil({1, 0, 0, false}, 10, [&] {
        furthest = std::max(furthest, float(r.position().z()) + noseReach);
        return false;
    });
    // The solver lets a body sink a little into what it hits before pushing it out; the wall is
    // 1 m thick, so anything short of that is a stop, not a pass.
    report("wall at top speed: deepest nose reach into it", furthest - wallNear, 0, 0.3f, "m");
    std::printf("%-44s %8.2f km/h\n", "  (hit at)", from);
    const float rest = float(r.position().z()) + noseReach - wallNear;
    check("  stopped in front of the wall, full throttle", std::abs(r.kmh()) < 1.0f && rest < 0.05f && r.position().y() < 3.0f,
          std::to_string(r.kmh()) + " km/h, nose " + std::to_string(rest) + " m");
}

void controlCleared() {
    Run r;
    r.reachKmh(40);
    const float heading = r.headingDegrees();
    r.bus->setCanControl(false);
    const DriveInput held{1, 0, 1, false};
    const float cleared = r.time;
    const bool stopped = r.driveUntil(held, 90, [&] { return std::abs(r.bus->forwardSpeed()) < 0.02f; });
    const float stopTime = r.time - cleared;
    for (int i = 0; i < int(5 / kDt); ++i) r.step(held);
    const float turned = std::abs(r.headingDegrees() - heading);
    report("control cleared at 40 km/h: time to roll to a stop", stopped ? stopTime : INFINITY, 1, 90, "s");
    check("  inputs ignored (heading kept, stays stopped)",
          turned < 1.0f && std::abs(r.bus->forwardSpeed()) < 0.02f,
          "turned " + std::to_string(turned) + " deg");
}

struct Pose {
    btScalar values[7];
};

Pose scriptedDrive() {
    Run r;
    for (int i = 0; i < int(60 / kDt); ++i) {
        const float t = float(i) * kDt;
        DriveInput in;
        in.throttle = t < 40 ? 0.5f + 0.5f * std::sin(t * 0.7f) : 0.0f;
        in.steer = std::sin(t * 0.3f);
        in.brake = (t > 25 && t < 27) || t > 50 ? 0.8f : 0.0f;
        in.handbrake = t > 33 && t < 34;
        if (i == int(30 / kDt)) r.bus->shiftDown();
        if (i == int(38 / kDt)) r.bus->shiftUp();
        r.step(in);
    }
    const btTransform& tr = r.chassis.body->getWorldTransform();
    const btQuaternion q = tr.getRotation();
    return {{tr.getOrigin().x(), tr.getOrigin().y(), tr.getOrigin().z(), q.x(), q.y(), q.z(), q.w()}};
}

void determinism() {
    const Pose a = scriptedDrive();
    const Pose b = scriptedDrive();
    check("same inputs twice: same final pose", std::memcmp(&a, &b, sizeof a) == 0,
          "bit-identical: " + std::string(std::memcmp(&a, &b, sizeof a) == 0 ? "yes" : "no"));
}

}  // namespace

int main() {
    std::printf("Town Bus handling, 12 m bus on flat ground, %.0f kg\n\n", double(tb::BusTuning{}.mass));
    topSpeed();
    reverseSpeed();
    zeroToThirty();
    turningCircle();
    brakingDistance();
    fullLockAtForty();
    wallAtTopSpeed();
    controlCleared();
    determinism();
    if (!failures.empty()) {
        std::printf("\n%zu figure(s) out of range\n", failures.size());
        return 1;
    }
    std::printf("\nall figures in range\n");
    return 0;
}
