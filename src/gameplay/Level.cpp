/*
 * Refills a stack of checkpoints whenever the level is enabled and reveals the first; each later
 * PopNextCheckpoint reveals one more and aims the arrow at it, and an empty stack leads to
 * Parkingpoint. StackReset must come before the first pop, or the final target would appear at
 * once. A pop does not hide the checkpoint shown before it.
 */
#include "gameplay/Level.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/ParkingUI.hpp"
#include "passengers/PublicManager.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/scene/Register.hpp"

using namespace tb;

void Level::OnEnable() {
    StackReset();
    PopNextCheckpoint();
    // These flags are static and outlast the level, so each start clears what the previous run
    // left.
    Playerprefz::GameCompleted = false;
    Playerprefz::PassengerPicked = false;
    if (PublicpickStop && PublicManager::instance) {
        PublicManager::instance->Stop = PublicpickStop;
        PublicManager::instance->OnThingsLoad();
    }
}

void Level::StackReset() {
    // Not emptied first: a completed level's stack is already empty.
    for (SceneObject* c : Checkpoints) {
        if (c) c->SetActive(false);
        // Pushing A, B, C leaves C on top, so C is revealed first. A null entry is stacked too and
        // uses up one pop without showing anything.
        STKcheckpoints.push(c);
    }
    if (Parkingpoint) Parkingpoint->SetActive(false);
}

void Level::PopNextCheckpoint() {
    if (!STKcheckpoints.empty()) {
        SceneObject* next = STKcheckpoints.top();
        STKcheckpoints.pop();
        if (next) next->SetActive(true);
        if (BusArrow::instance && next) BusArrow::instance->Target = &next->transform();
    } else {
        if (Parkingpoint) Parkingpoint->SetActive(true);
        if (ParkingUI::Instance && ParkingUI::Instance->GameplayUI) ParkingUI::Instance->GameplayUI->SetActive(true);
        if (BusArrow::instance && Parkingpoint) BusArrow::instance->Target = &Parkingpoint->transform();
    }
    log("check complete");
}

TB_REGISTER_TYPE(Level) {
    TB_FIELD(Checkpoints);
    TB_FIELD(Parkingpoint);
    TB_FIELD(PlayerPosition);
    TB_FIELD(PublicpickStop);
    TB_OP(StackReset);
    TB_OP(PopNextCheckpoint);
}
