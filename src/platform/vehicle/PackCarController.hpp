#pragma once
// The controller of the other vehicle pack some of the game's vehicles come from. The game only
// ever sets the volumes of its six sounds: crash, idle engine, horn, nitro, close door and open
// door. Sources left unauthored are made under the vehicle's "All Audio Sources" child.
#include "platform/core/Component.hpp"

namespace tb {

class AudioSource;

class PackCarController : public Component {
    TB_COMPONENT(PackCarController)
public:
    AudioSource* crashSound = nullptr;
    AudioSource* idleEngineSound = nullptr;
    AudioSource* hornSound = nullptr;
    AudioSource* nitroSound = nullptr;
    AudioSource* closeDoorSound = nullptr;
    AudioSource* openDoorSound = nullptr;

    // Volumes of the crash, idle engine, horn, nitro, close door and open door sources, in that
    // order; each clamped to 0..1.
    void setSoundVolumes(float crash, float idleEngine, float horn, float nitro, float closeDoor, float openDoor);
    void SetAllSoundVolumes(float v) { setSoundVolumes(v, v, v, v, v, v); }

    void Awake() override;
};

}  // namespace tb
