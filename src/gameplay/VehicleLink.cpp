/*
 * Gives the game plain functions to steer, hold, refuel and query the bus, and carries the vehicle
 * side's fuel reports back to the HUD. Calls about the driven bus start from the active player
 * vehicle, while fuel use and engine sound go to the first controller found in the scenes. Without
 * a controller the commands do nothing and the queries answer false or null. Two pairs depend on
 * order: holdFuelUse before resumeFuelUse, and brakeToStandstill, repeated until the body is held,
 * before releaseBody.
 */
#include "gameplay/VehicleLink.hpp"

#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/DrivingCamera.hpp"
#include "platform/vehicle/OnScreenControl.hpp"
#include "platform/vehicle/PackCarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>

using namespace tb;

namespace {

// Looked up afresh on each call and not kept, so a change of active vehicle takes effect with the
// next call.
CarController* player() { return VehicleManager::activePlayerVehicle(); }

// The first active car controller of the loaded scenes.
CarController* sceneController() {
    Engine* engine = Engine::current();
    return engine ? engine->findObjectOfType<CarController>() : nullptr;
}

}  // namespace

namespace VehicleLink {

bool hasActivePlayerVehicle() { return player() != nullptr; }

SceneObject* activePlayerVehicle() {
    CarController* c = player();
    return c ? c->object() : nullptr;
}

void setCanControl(bool on) {
    if (CarController* c = player()) c->SetCanControl(on);
}

bool canControl() {
    CarController* c = player();
    return c && c->canControl;
}

void placeActivePlayerVehicle(const Vec3& position, const Quat& rotation) {
    SceneObject* bus = activePlayerVehicle();
    if (!bus) return;
    bus->transform().setPosition(position);
    bus->transform().setRotation(rotation);
}

void driveForward() {
    if (CarController* c = player()) c->SetGear(1);
}

void snapCamera() {
    if (DrivingCamera* cam = DrivingCamera::current()) cam->Snap();
}

bool startEngineAndFillTank() {
    CarController* c = player();
    if (!c) return false;
    c->StartEngine();
    c->FillTank();
    return true;
}

void releaseBody() {
    CarController* c = player();
    if (!c) return;
    if (Rigidbody* body = c->body()) body->SetKinematic(false);
}

// Meant to be called once per physics step. True means the body is held, also when something else
// had held it before; without a bus it stays false, so a caller must not wait for true alone.
bool brakeToStandstill(float dt, float deceleration) {
    CarController* c = player();
    Rigidbody* body = c ? c->body() : nullptr;
    if (!body) return false;
    if (body->isKinematic()) return true;
    // Below walking pace the last bit of speed goes at once.
    constexpr float kCrawl = 0.5f;  // m/s
    const Vec3 v = body->velocity();
    const Vec3 flat{v.x, 0.0f, v.z};
    const float speed = glm::length(flat);
    if (speed <= kCrawl) {
        body->SetKinematic(true);
        return true;
    }
    // At 10 m/s, 7 m/s² and a 0.02 s step this gives 9.86, so the flat velocity is scaled by
    // 0.986. The floor of zero keeps a long step from turning the bus backwards, and the crawl
    // check above rules out a division by zero. Vertical speed is kept, so a falling bus goes on
    // falling.
    const float slower = std::max(0.0f, speed - deceleration * dt);
    body->setVelocity(flat * (slower / speed) + Vec3{0.0f, v.y, 0.0f});
    return false;
}

// The HUD reads this before it brakes for an empty tank, so that refuelling does not release a bus
// that was already held.
bool bodyHeld() {
    CarController* c = player();
    Rigidbody* body = c ? c->body() : nullptr;
    return body && body->isKinematic();
}

void shiftGearUp() {
    if (CarController* c = player()) c->ShiftUp();
}

void shiftGearDown() {
    if (CarController* c = player()) c->ShiftDown();
}

bool hasCarController() { return sceneController() != nullptr; }

void setFuelConsumptionRate(float rate) {
    if (CarController* c = sceneController()) c->SetFuelConsumptionRate(rate);
}

namespace {
// The rate a finished level took off the bus; negative while none is held.
PerEngine<float>& heldFuelRate() {
    static PerEngine<float> rate{-1.0f};
    return rate;
}
}  // namespace

void holdFuelUse() {
    CarController* c = sceneController();
    // A second hold must not get through: it would save the zero set below as the bus's rate. With
    // a rate of 5, the first call stores 5 and sets 0, the second returns here, and resuming puts
    // 5 back.
    if (!c || heldFuelRate().get() >= 0.0f) return;
    heldFuelRate() = c->fuelConsumptionRate;
    c->SetFuelConsumptionRate(0);
}

void resumeFuelUse() {
    const float rate = heldFuelRate().get();
    if (rate < 0.0f) return;
    // Cleared before the controller is looked up, so the held rate is used up even when there is
    // no controller to take it.
    heldFuelRate() = -1.0f;
    if (CarController* c = sceneController()) c->SetFuelConsumptionRate(rate);
}

void setEngineSoundAll(float v) {
    if (CarController* c = sceneController()) c->SetAllEngineSound(v);
}

Component* secondPackController() {
    Engine* engine = Engine::current();
    return engine ? engine->findObjectOfType<PackCarController>() : nullptr;
}

void setSecondPackVolumes(Component* controller, float crash, float idleEngine, float horn, float nitro,
                          float closeDoor, float openDoor) {
    // The cast gives null for a null pointer or another component type, so the result of
    // secondPackController can be passed straight in.
    if (auto* pack = dynamic_cast<PackCarController*>(controller))
        pack->setSoundVolumes(crash, idleEngine, horn, nitro, closeDoor, openDoor);
}

void setThirdPersonCamera() {
    if (DrivingCamera* camera = DrivingCamera::current()) camera->SetThirdPerson();
}

void setTopViewCamera() {
    if (DrivingCamera* camera = DrivingCamera::current()) camera->SetTopView();
}

void setOrbitInThirdPerson(bool on) {
    if (DrivingCamera* camera = DrivingCamera::current()) camera->SetOrbitInThirdPerson(on);
}

void setSteeringWheelControls(bool wheel) {
    VehicleManager::setMobileController(wheel ? MobileController::SteeringWheel : MobileController::TouchButtons);
}

void setSteeringSensitivity(float share) { VehicleManager::setSteeringSensitivity(share); }

void enableOnScreenControl(SceneObject* o) {
    if (!o) return;
    if (auto* control = o->GetComponent<OnScreenControl>()) control->setEnabled(true);
}

void connectHooks() {
    // The hooks capture nothing and look up the HUD on each report, so a report that arrives while
    // no HUD exists is dropped. The fuel bill below is charged with or without one.
    VehicleManager::showFuel = [](float amount, float capacity) {
        if (ParkingUI::Instance) ParkingUI::Instance->ShowFuel(amount, capacity);
    };
    VehicleManager::showRefuelling = [](bool refuelling) {
        if (ParkingUI::Instance) ParkingUI::Instance->ShowRefillingIMG(refuelling);
    };
    VehicleManager::chargeFuelBill = [](int cash) { Playerprefz::RemoveinTotalCash(cash); };
}

void disconnectHooks() {
    VehicleManager::showFuel = nullptr;
    VehicleManager::showRefuelling = nullptr;
    VehicleManager::chargeFuelBill = nullptr;
}

}  // namespace VehicleLink
