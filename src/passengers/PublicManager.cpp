#include "passengers/PublicManager.hpp"

#include "platform/scene/Register.hpp"

void PublicManager::Awake() { instance = this; }

void PublicManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The crowd itself comes with the pick-and-drop issue; until then a stop has nobody waiting.
void PublicManager::OnThingsLoad() {}

void PublicManager::StartWalking() {}

TB_REGISTER_TYPE(PublicManager) {
    t.field("Stop", &PublicManager::Stop);
    t.op("OnThingsLoad", &PublicManager::OnThingsLoad);
    t.op("StartWalking", &PublicManager::StartWalking);
}
