#pragma once
// The camera that follows the bus. It moves its own object (the one with the Camera component).
//
// - Third person: behind and above the bus, turning with it a little late so turns read well.
//   With orbitInThirdPerson set, dragging a finger (or the mouse) anywhere outside the UI swings
//   the camera around the bus and up or down; the swing stays until the flag is cleared.
// - Top view: high above the bus looking down, the bus's nose pointing up the screen.
//
// It follows the active player vehicle unless `target` is set. Moves are smoothed, but a new
// target, a jump of the target (a level placing the bus) or the camera being switched back on
// (the HUD's camera button) is followed at once. The camera keeps
// out of the bus's own body and is pulled in front of walls between it and the bus.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <cstdint>
#include <set>
#include <string>

namespace tb {

class DrivingCamera : public Component {
    TB_COMPONENT(DrivingCamera)
public:
    enum class Mode { ThirdPerson, TopView };

    Mode mode = Mode::ThirdPerson;
    bool orbitInThirdPerson = false;
    Transform* target = nullptr;  // empty: the active player vehicle

    // Third person, in metres from the target's origin.
    float distance = 13.0f;   // behind
    float height = 5.0f;      // above
    float lookHeight = 1.8f;  // the point looked at, above the origin
    float lookAhead = 2.0f;   // and ahead of it
    // Top view.
    float topHeight = 46.0f;  // the whole bus and the bay it heads for in view
    float topAhead = 8.0f;    // the view's middle, ahead of the bus
    float topBack = 3.0f;     // a little behind, so the bus is seen slightly from the rear
    // Smoothing, per second: higher follows tighter.
    float followSharpness = 6.0f;
    float turnSharpness = 3.0f;
    // Orbit drags, in degrees per window pixel.
    float orbitDegreesPerPixel = 0.3f;
    // Kept between the camera and the bus's body or a wall, in metres.
    float clearance = 0.6f;
    // A knock of the followed bus shakes the view this far (metres, at full strength) for
    // shakeSeconds.
    float shakeAmount = 0.35f;
    float shakeSeconds = 0.35f;
    // Top view: the picture turns only when the bus has turned this far from the street
    // direction it shows, so steering does not swing the map around.
    float topTurnDegrees = 60.0f;

    // The game sets the mode through these.
    void SetThirdPerson() { mode = Mode::ThirdPerson; }
    void SetTopView() { mode = Mode::TopView; }
    // "ThirdPerson" or "TopView" (case and spaces, dashes or underscores do not matter).
    void SetMode(std::string name);
    void SetOrbitInThirdPerson(bool on);

    // The first active driving camera, if any.
    static DrivingCamera* current();
    // What it follows this frame, or nullptr.
    Transform* followed() const;
    // The orbit swing in degrees (yaw about the bus, and elevation added to the usual one).
    Vec2 orbit() const { return {orbitYaw_, orbitPitch_}; }
    // Seconds of shake left (0: steady).
    float shaking() const { return shakeLeft_; }
    // The street direction the top view shows up the screen, degrees.
    float topHeading() const { return topHeading_; }
    // Places the camera where it wants to be now, without smoothing.
    void Snap();

    void OnEnable() override;
    void LateUpdate() override;

private:
    void readOrbitDrags();
    void measureTarget(const Transform& t);
    Vec3 keepOutOfBus(const Transform& t, Vec3 pos) const;
    Vec3 keepInFrontOfWalls(const Transform& t, const Vec3& look, Vec3 pos) const;
    void place(const Transform& t, bool snap, float dt);

    uint64_t targetId_ = 0;
    bool placed_ = false;
    float heading_ = 0.0f;  // the yaw the camera has caught up with, degrees
    float orbitYaw_ = 0.0f;
    float topHeading_ = 0.0f;  // the top view's up direction, a multiple of 90 degrees
    float topShown_ = 0.0f;    // where its turn toward topHeading_ has got to
    int impactsSeen_ = -1;
    float shakeLeft_ = 0.0f;
    float shakeStrength_ = 0.0f;
    float orbitPitch_ = 0.0f;
    Vec3 lastTargetPos_{0.0f};
    Vec3 smoothPos_{0.0f};                    // the followed place before walls pull it in (they let go again)
    Vec3 boundsMin_{0.0f}, boundsMax_{0.0f};  // the bus's solid colliders, in its own space
    bool hasBounds_ = false;
    std::set<int> orbitFingers_;
};

}  // namespace tb
