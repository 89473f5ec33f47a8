#include "platform/vehicle/FuelStation.hpp"

#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Register.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <algorithm>
#include <string>

namespace tb {
namespace {

CarController* carOf(Collider* c) {
    if (!c) return nullptr;
    if (Rigidbody* rb = c->attachedRigidbody())
        if (auto* car = rb->object()->GetComponent<CarController>()) return car;
    return c->object()->GetComponentInParent<CarController>();
}

}  // namespace

void FuelStation::OnTriggerEnter(Collider* other) {
    CarController* car = carOf(other);
    if (!car || !car->playerVehicle) return;
    for (const Entry& e : inside_)
        if (e.collider == other) return;
    inside_.push_back({other, car});
}

void FuelStation::OnTriggerExit(Collider* other) {
    const auto before = inside_.size();
    inside_.erase(std::remove_if(inside_.begin(), inside_.end(), [&](const Entry& e) { return e.collider == other; }),
                  inside_.end());
    if (inside_.size() != before && inside_.empty()) settle();
}

void FuelStation::FixedUpdate() {
    CarController* car = VehicleManager::activePlayerVehicle();
    const bool here = car && std::any_of(inside_.begin(), inside_.end(), [&](const Entry& e) { return e.car == car; });
    if (!here || !isActiveAndEnabled()) {
        refuelling_ = false;
        return;
    }
    const float poured = car->addFuel(std::max(0.0f, refuelSpeed) * Time::fixedDeltaTime());
    bill_ += poured;
    refuelling_ = poured > 0.0f;
    if (refuelling_) {
        shownFull_ = false;
        if (VehicleManager::showRefuelling) VehicleManager::showRefuelling(true);
    } else if (!shownFull_) {
        // Full (or nothing to pour): the picture goes off once.
        shownFull_ = true;
        if (VehicleManager::showRefuelling) VehicleManager::showRefuelling(false);
    }
}

void FuelStation::settle() {
    refuelling_ = false;
    shownFull_ = false;
    // Truncated toward zero. A pour of 20 units/s over a 0.02 s step is a hair under 0.4 in
    // floating point, so a thousandth of a unit is allowed for before truncating: fifty such
    // pours are 20 units and pay 2, not 1.
    const int cash = int(bill_ / 10.0 + 1e-4);
    bill_ = 0.0;
    if (VehicleManager::showRefuelling) VehicleManager::showRefuelling(false);
    log("FuelBill:" + std::to_string(cash));
    if (cash != 0 && VehicleManager::chargeFuelBill) VehicleManager::chargeFuelBill(cash);
}

void FuelStation::OnDestroy() {
    // A station that goes away with the bus at the pump still sends its bill.
    if (!inside_.empty() || bill_ > 0.0) {
        inside_.clear();
        settle();
    }
}

TB_REGISTER_TYPE(FuelStation) { TB_FIELD(refuelSpeed); }

}  // namespace tb
