#pragma once
// The few things the driving scene's rules ask of the vehicle package, in one place: whose bus is
// driven, whether the player may drive it, its camera, its fuel rate, tank and engine sounds, the
// on-screen driving controls, and the hooks through which the package reports back to the HUD.
#include "platform/core/Math.hpp"

namespace tb {
class Component;
class SceneObject;
}  // namespace tb

namespace VehicleLink {

// The vehicle the player drives, if the package reports one.
bool hasActivePlayerVehicle();
tb::SceneObject* activePlayerVehicle();
// The can-control flag of the active player vehicle; nothing happens without one.
void setCanControl(bool on);
bool canControl();
// Puts the active player vehicle at a world pose (position first, then rotation).
void placeActivePlayerVehicle(const tb::Vec3& position, const tb::Quat& rotation);
// Puts the active player vehicle's gearbox in drive (first gear), out of reverse.
void driveForward();
// The driving camera behind (or over) the bus at once, without its smoothing.
void snapCamera();
// Starts the engine of the active player vehicle, then fills its tank. False when there is none.
bool startEngineAndFillTank();
// Makes the active player vehicle's body take part in the simulation again.
void releaseBody();
// Brings the active player vehicle to a stop: its horizontal speed falls by `deceleration`
// (m/s²) over `dt` seconds, and once it is down to a crawl its body is held still (kinematic).
// True once the body is held.
bool brakeToStandstill(float dt, float deceleration);
// Whether the active player vehicle's body is held still (kinematic).
bool bodyHeld();
// One gear up or down on the active player vehicle (down from first is reverse).
void shiftGearUp();
void shiftGearDown();

// The scene's car controller (the chosen bus is the only active one when the scene starts).
bool hasCarController();
void setFuelConsumptionRate(float rate);
// A finished level burns no more fuel; the next level played in the same scene burns it again at
// the rate the bus had.
void holdFuelUse();
void resumeFuelUse();
// Idle volume, minimum and maximum pitch, minimum and maximum volume of the engine sound, all to v.
void setEngineSoundAll(float v);

// The second vehicle pack's controller, if the scene holds one, and the volumes of its crash,
// idle engine, horn, nitro, close door and open door sounds.
tb::Component* secondPackController();
void setSecondPackVolumes(tb::Component* controller, float crash, float idleEngine, float horn, float nitro,
                          float closeDoor, float openDoor);

// The driving camera.
void setThirdPersonCamera();
void setTopViewCamera();
void setOrbitInThirdPerson(bool on);

// Steering wheel (true) or touch buttons (false).
void setSteeringWheelControls(bool wheel);
// How quickly the keys and on-screen controls steer, as a share of the steering as built.
void setSteeringSensitivity(float share);
// The on-screen driving control component on `o` (a tutorial step object).
void enableOnScreenControl(tb::SceneObject* o);

// The fuel gauge, the refuelling picture and the fuel bill: the package calls these while a HUD
// is alive (the gauge and picture go to it; the bill comes off the player's cash).
void connectHooks();
void disconnectHooks();

}  // namespace VehicleLink
