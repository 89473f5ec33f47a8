#pragma once
// A fuel station: put it on an object with a trigger collider. While the active player vehicle is
// inside the zone, every physics step pours refuelSpeed units per second into its tank and shows
// the refuelling picture through VehicleManager::showRefuelling (true on each step it pours,
// false once the tank is full and when the bus leaves). When the bus leaves, the bill is settled:
// a tenth of the fuel delivered, truncated to whole cash, logged as "FuelBill:<cash>" and charged
// through VehicleManager::chargeFuelBill. Only fuel that actually went into the tank is billed, so
// a bus that waits at the pump with a full tank pays nothing.
#include "platform/core/Component.hpp"

#include <vector>

namespace tb {

class CarController;
class Collider;

class FuelStation : public Component {
    TB_COMPONENT(FuelStation)
public:
    float refuelSpeed = 20.0f;  // fuel units per second

    // Fuel delivered since the bus drove in, not yet charged.
    float bill() const { return float(bill_); }
    // Whether the station poured fuel on the latest physics step.
    bool refuelling() const { return refuelling_; }
    // The vehicle inside the zone, if any.
    CarController* vehicleInside() const { return inside_.empty() ? nullptr : inside_.front().car; }

    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnDestroy() override;

private:
    struct Entry {
        Collider* collider;
        CarController* car;
    };
    void settle();

    std::vector<Entry> inside_;  // the vehicle's colliders now in the zone
    double bill_ = 0.0;          // a sum of many small pours
    bool refuelling_ = false;
    bool shownFull_ = false;
};

}  // namespace tb
