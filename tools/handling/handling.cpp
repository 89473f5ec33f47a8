// Headless handling check for the bus: builds a 12 m bus on flat ground the way the scenes build
// it (Rigidbody, body box, CarController), drives it through a fixed set of manoeuvres with the
// same held inputs as a script's `drive` line, prints each figure against its allowed range and
// exits non-zero when one is out.
#include "app/Registration.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/BusDynamics.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tb::Vec3;
using tb::VehicleManager;

constexpr float kDt = tb::PhysicsWorld::kStep;
constexpr float kRestHeight = 1.1f;
constexpr float kBusHalfLength = 6.0f;  // the body box reaches 6 m ahead of the centre of mass

// What a `drive THROTTLE STEER [BRAKE]` line holds; `keys`: the steering is a key held (only its
// sign counts), as the keyboard and the on-screen arrows give it.
struct Drive {
    float throttle = 0, steer = 0, brake = 0;
    bool keys = false;
};

// One bus on a large flat ground slab, one physics step per frame.
struct Run {
    tb::Engine engine;
    tb::CarController* car = nullptr;
    float time = 0.0f;

    Run() {
        VehicleManager::reset();
        auto* ground = engine.createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<tb::BoxCollider>()->setSize({6000, 1, 6000});
        auto* bus = engine.createObject("Bus");
        bus->transform().setPosition({0, kRestHeight, 0});
        bus->AddComponent<tb::Rigidbody>()->setMass(12000);
        auto* box = bus->AddComponent<tb::BoxCollider>();
        box->setCenter({0, 0.8f, 0});
        box->setSize({2.55f, 2.9f, 2 * kBusHalfLength});
        car = bus->AddComponent<tb::CarController>();
        for (int i = 0; i < 100; ++i) step({});  // settle on the springs
        time = 0.0f;
    }
    ~Run() { VehicleManager::reset(); }

    void step(const Drive& in) {
        VehicleManager::setScriptedInput(in.throttle, in.steer, in.brake, in.keys);
        engine.frame(kDt);
        time += kDt;
    }
    // Drives until the condition holds or the time runs out; returns whether it held.
    bool driveUntil(const Drive& in, float limit, const std::function<bool()>& done) {
        for (float t = 0; t < limit; t += kDt) {
            if (done()) return true;
            step(in);
        }
        return done();
    }
    tb::BusDynamics& bus() const { return *car->dynamics(); }
    float kmh() const { return car->speedKmh(); }
    Vec3 position() const { return car->transform().position(); }
    float headingDegrees() const {
        const Vec3 n = car->transform().forward();
        return glm::degrees(std::atan2(n.x, n.z));
    }
    float upY() const { return car->transform().up().y; }
    float tiltDegrees() const { return glm::degrees(std::acos(std::clamp(upY(), -1.0f, 1.0f))); }
    float noseZ() const { return position().z + kBusHalfLength; }
    void reachKmh(float kmhWanted) {
        driveUntil({1, 0, 0}, 120, [&] { return kmh() >= kmhWanted; });
    }
    // Gas that holds about this speed, steering as given.
    Drive cruise(float kmhWanted, float steer, bool keys) const {
        return {std::clamp((kmhWanted - kmh()) * 0.3f, 0.0f, 1.0f), steer, 0, keys};
    }
    void cruiseFor(float kmhWanted, float steer, float seconds) {
        for (float t = 0; t < seconds; t += kDt) step(cruise(kmhWanted, steer, true));
    }
    float steer() const { return car->currentSteer; }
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
    r.driveUntil({1, 0, 0}, 120, [&] {
        best = std::max(best, r.kmh());
        return false;
    });
    report("top speed, highest gear", best, 55, 70, "km/h");
    check("  ends in the highest gear", r.car->gear() == r.car->forwardGearCount(),
          "gear " + std::to_string(r.car->gear()));
}

void reverseSpeed() {
    Run r;
    float best = 0;
    r.driveUntil({-1, 0, 0}, 40, [&] {
        best = std::max(best, -r.kmh());
        return false;
    });
    report("reverse top speed", best, 12, 16, "km/h");
    check("  in reverse", r.car->inReverse(), "gear " + std::to_string(r.car->gear()));
}

void zeroToThirty() {
    Run r;
    const bool reached = r.driveUntil({1, 0, 0}, 30, [&] { return r.kmh() >= 30; });
    report("0 to 30 km/h", reached ? r.time : INFINITY, 4, 8, "s");
}

void turningCircle() {
    Run r;
    const float cruise = 8.0f;
    auto cruiseInput = [&] { return Drive{std::clamp((cruise - r.kmh()) * 0.3f, 0.0f, 1.0f), 1, 0}; };
    for (int i = 0; i < int(20 / kDt); ++i) r.step(cruiseInput());
    // Kerb to kerb: the path of the outer front wheel (the left one in a right turn).
    std::vector<Vec3> outer, centre;
    for (int i = 0; i < int(45 / kDt); ++i) {
        r.step(cruiseInput());
        if (i % 5 == 0) {
            outer.push_back(r.bus().wheelPosition(0));
            centre.push_back(r.position());
        }
    }
    auto across = [](const std::vector<Vec3>& pts) {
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

// Off the gas in gear: the engine's drag slows the bus enough to judge a turn.
void coasting() {
    Run r;
    r.reachKmh(31);
    r.driveUntil({1, 0, 0}, 10, [&] { return r.kmh() >= 30.5f; });
    r.driveUntil({0, 0, 0}, 10, [&] { return r.kmh() <= 30.0f; });
    const float from = r.time;
    const bool slowed = r.driveUntil({0, 0, 0}, 30, [&] { return r.kmh() <= 10.0f; });
    report("coasting in gear, 30 to 10 km/h", slowed ? r.time - from : INFINITY, 3, 5, "s");
}

void brakingDistance() {
    Run r;
    r.reachKmh(40);
    const Vec3 start = r.position();
    const float from = r.kmh();
    const float braking = r.time;
    r.driveUntil({0, 0, 1}, 20, [&] { return std::abs(r.car->forwardSpeed()) < 0.05f; });
    const float distance = glm::length(r.position() - start);
    report("40 km/h to stop, full brake", distance, 0, 20, "m");
    std::printf("%-44s %8.2f km/h, %.2f s\n", "  (braking from)", from, r.time - braking);
}

void fullLockAtForty() {
    Run r;
    r.reachKmh(40);
    const float from = r.kmh();
    float worst = 0;
    r.driveUntil({1, 1, 0}, 15, [&] {
        worst = std::max(worst, r.tiltDegrees());
        return false;
    });
    bool wheelsDown = true;
    for (int i = 0; i < r.bus().wheelCount(); ++i) wheelsDown = wheelsDown && r.bus().wheelOnGround(i);
    report("full lock from 40 km/h: worst body tilt", worst, 0, 25, "deg");
    std::printf("%-44s %8.2f km/h\n", "  (entered at)", from);
    check("  upright on four wheels after 15 s", r.upY() > 0.97f && wheelsDown, "up.y " + std::to_string(r.upY()));
}

void wallAtTopSpeed() {
    Run r;
    // Up to speed on a clear road first, then the wall appears ahead.
    r.driveUntil({1, 0, 0}, 120, [&] { return r.car->gear() == r.car->forwardGearCount() && r.kmh() >= 60; });
    const float from = r.kmh();
    const float wallNear = r.noseZ() + 15.0f;
    auto* wall = r.engine.createObject("Wall");
    wall->transform().setPosition({0, 2, wallNear + 0.5f});
    wall->AddComponent<tb::BoxCollider>()->setSize({40, 4, 1});
    float furthest = -INFINITY;
    r.driveUntil({1, 0, 0}, 10, [&] {
        furthest = std::max(furthest, r.noseZ());
        return false;
    });
    // The solver lets a body sink a little into what it hits before pushing it out; the wall is
    // 1 m thick, so anything short of that is a stop, not a pass.
    report("wall at top speed: deepest nose reach into it", furthest - wallNear, 0, 0.3f, "m");
    std::printf("%-44s %8.2f km/h\n", "  (hit at)", from);
    const float rest = r.noseZ() - wallNear;
    check("  stopped in front of the wall, full throttle",
          std::abs(r.kmh()) < 1.0f && rest < 0.05f && r.position().y < 3.0f,
          std::to_string(r.kmh()) + " km/h, nose " + std::to_string(rest) + " m");
}

void controlCleared() {
    Run r;
    r.reachKmh(40);
    const float heading = r.headingDegrees();
    r.car->SetCanControl(false);
    const Drive held{1, 1, 0};  // full gas and full lock, held all the while
    const float cleared = r.time;
    const bool stopped = r.driveUntil(held, 90, [&] { return std::abs(r.car->forwardSpeed()) < 0.02f; });
    const float stopTime = r.time - cleared;
    for (int i = 0; i < int(5 / kDt); ++i) r.step(held);
    const float turned = std::abs(r.headingDegrees() - heading);
    report("control cleared at 40 km/h: time to roll to a stop", stopped ? stopTime : INFINITY, 1, 90, "s");
    check("  inputs ignored (heading kept, stays stopped)", turned < 1.0f && std::abs(r.car->forwardSpeed()) < 0.02f,
          "turned " + std::to_string(turned) + " deg");
}

// How the wheel answers: how long it takes from the centre to full lock standing, when the
// wheel is turned at once (the on-screen wheel, a stick) and when a key is held; how far a short
// tap of a key turns it and the bus; and how much the bus still turns after the key is let go.
void steering() {
    {
        Run r;
        r.driveUntil({0, 1, 1}, 5, [&] { return r.steer() >= 0.999f; });
        report("standing: wheel to full lock", r.time, 0.1f, 0.4f, "s");
    }
    {
        Run r;
        r.driveUntil({0, 1, 1, true}, 5, [&] { return r.steer() >= 0.999f; });
        report("standing: key held to full lock", r.time, 0.2f, 0.7f, "s");
    }
    {
        Run r;
        r.reachKmh(30);
        const float from = r.time;
        for (float t = 0; t < 5 && r.steer() < 0.999f; t += kDt) r.step(r.cruise(30, 1, true));
        report("30 km/h: key held to full lock", r.time - from, 0.4f, 1.2f, "s");
    }
    // A tap and a hold at walking pace, the way a bus is put into a bay.
    for (const float tap : {0.15f, 0.5f}) {
        Run r;
        r.cruiseFor(5, 0, 20);
        const float heading = r.headingDegrees();
        float most = 0;
        for (float t = 0; t < tap; t += kDt) {
            r.step(r.cruise(5, 1, true));
            most = std::max(most, r.steer());
        }
        const float atRelease = r.headingDegrees();
        r.cruiseFor(5, 0, 5);
        char name[64];
        std::snprintf(name, sizeof name, "5 km/h: %.2f s key, most wheel", double(tap));
        report(name, most * 100.0f, tap < 0.2f ? 15.0f : 60.0f, tap < 0.2f ? 45.0f : 100.0f, "%");
        std::snprintf(name, sizeof name, "  heading turned after the key is let go");
        report(name, std::abs(r.headingDegrees() - atRelease), 0.0f, tap < 0.2f ? 1.5f : 4.0f, "deg");
        std::printf("%-44s %8.2f deg\n", "  (heading turned in all)", double(std::abs(r.headingDegrees() - heading)));
    }
}

struct Pose {
    float values[7];
};

// A minute of changing gas, steering and brakes, backing up for a while in the middle.
Pose scriptedDrive() {
    Run r;
    for (int i = 0; i < int(60 / kDt); ++i) {
        const float t = float(i) * kDt;
        Drive in;
        in.throttle = t < 40 ? 0.5f + 0.5f * std::sin(t * 0.7f) : 0.0f;
        if (t > 28 && t < 36) in.throttle = -0.8f;
        in.steer = std::sin(t * 0.3f);
        in.brake = (t > 25 && t < 27) || t > 50 ? 0.8f : 0.0f;
        r.step(in);
    }
    const Vec3 p = r.position();
    const tb::Quat q = r.car->transform().rotation();
    return {{p.x, p.y, p.z, q.x, q.y, q.z, q.w}};
}

void determinism() {
    const Pose a = scriptedDrive();
    const Pose b = scriptedDrive();
    const bool same = std::memcmp(&a, &b, sizeof a) == 0;
    check("same inputs twice: same final pose", same, std::string("bit-identical: ") + (same ? "yes" : "no"));
    std::printf("%-44s (%.3f, %.3f, %.3f) m\n", "  (final position)", double(a.values[0]), double(a.values[1]),
                double(a.values[2]));
}

}  // namespace

int main() {
    tb::registerAll();
    std::printf("Town Bus handling, 12 m bus on flat ground, %.0f kg, driven through the car controller\n\n",
                double(Run().car->body()->mass()));
    topSpeed();
    reverseSpeed();
    zeroToThirty();
    turningCircle();
    coasting();
    brakingDistance();
    fullLockAtForty();
    wallAtTopSpeed();
    controlCleared();
    steering();
    determinism();
    if (!failures.empty()) {
        std::printf("\n%zu figure(s) out of range\n", failures.size());
        return 1;
    }
    std::printf("\nall figures in range\n");
    return 0;
}
