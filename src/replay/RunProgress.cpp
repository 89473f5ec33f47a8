/*
 * Turns the state of the live level into split times by comparing each frame with the one before:
 * every entry gone from the checkpoint stack adds a time, and the bus's trigger turning complete
 * adds one more, a single time per run.
 */
#include "replay/RunProgress.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "platform/core/Engine.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

namespace tb {

bool RunProgress::observe(Engine& engine, double t, std::vector<double>& splits) {
    if (LevelManager* levels = LevelManager::Instance; levels && levels->CurrentLevel) {
        const int n = int(levels->CurrentLevel->STKcheckpoints.size());
        // The first look, or a stack that grew, only sets the mark; a drop from 5 to 3 then adds
        // the same t twice.
        if (lastStack_ < 0 || n > lastStack_) lastStack_ = n;
        for (; lastStack_ > n; --lastStack_) splits.push_back(t);
    }
    // The bus's own trigger component, found again only when its bus goes.
    if (!trigger_ || !engine.alive(triggerObject_)) {
        trigger_ = nullptr;
        triggerObject_ = nullptr;
        if (CarController* car = VehicleManager::activePlayerVehicle(); car && car->object()) {
            trigger_ = car->object()->GetComponent<BusTrigger>();
            if (trigger_) triggerObject_ = car->object();
        }
    }
    if (trigger_ && trigger_->_Complete && !stopped_) {
        stopped_ = true;
        splits.push_back(t);
        return true;
    }
    return false;
}

}  // namespace tb
