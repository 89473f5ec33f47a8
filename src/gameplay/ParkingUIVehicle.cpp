#include "gameplay/ParkingUIVehicle.hpp"

#include "gameplay/VehicleLink.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/physics/Rigidbody.hpp"

using namespace tb;

namespace ParkingUIVehicle {

// The car controller (engine, tank, fuel routine and its hooks) is not in the vehicle package
// yet; until it is, there is no engine to start and no tank to fill, and no fuel is reported.
bool startEngineAndFillTank() { return false; }

void releaseBody() {
    SceneObject* bus = VehicleLink::activePlayerVehicle();
    if (!bus) return;
    if (auto* body = bus->GetComponent<Rigidbody>()) body->isKinematic = false;
}

void connectFuelHooks() {}
void disconnectFuelHooks() {}

}  // namespace ParkingUIVehicle
