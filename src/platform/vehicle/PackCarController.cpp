/*
 * Fills in the vehicle's missing sound sources on Awake and sets the volumes of all six together.
 * Sources assigned beforehand are kept as they are, clip and loop setting included. Volumes reach
 * only sources that exist, so a call before Awake skips the ones not yet made.
 */
#include "platform/vehicle/PackCarController.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/Register.hpp"
#include "platform/vehicle/VehicleSounds.hpp"

#include <algorithm>

namespace tb {

void PackCarController::Awake() {
    struct Slot {
        // A reference to the member pointer, so that assigning through the slot in the loop fills
        // the controller's own field.
        AudioSource*& source;
        const char* name;
        const char* clip;
        bool loop;
    };
    const Slot slots[] = {
        {crashSound, "Crash Sound", "fail", false},
        {idleEngineSound, "Idle Engine Sound", "engine_loop", true},
        {hornSound, "Horn Sound", "horn", false},
        {nitroSound, "Nitro Sound", "collect", false},
        {closeDoorSound, "Close Door Sound", "door_hiss", false},
        {openDoorSound, "Open Door Sound", "door_hiss", false},
    };
    for (const Slot& s : slots)
        if (!s.source) s.source = makeVehicleSound(object(), s.name, s.clip, s.loop);
}

void PackCarController::setSoundVolumes(float crash, float idleEngine, float horn, float nitro, float closeDoor,
                                        float openDoor) {
    // Paired with volumes by index, so both arrays must keep the same order and length.
    AudioSource* sources[] = {crashSound, idleEngineSound, hornSound, nitroSound, closeDoorSound, openDoorSound};
    const float volumes[] = {crash, idleEngine, horn, nitro, closeDoor, openDoor};
    // A missing source is skipped; a volume of 1.5 is stored as 1.
    for (int i = 0; i < 6; ++i)
        if (sources[i]) sources[i]->volume = std::clamp(volumes[i], 0.0f, 1.0f);
}

TB_REGISTER_TYPE(PackCarController) {
    TB_FIELD(crashSound);
    TB_FIELD(idleEngineSound);
    TB_FIELD(hornSound);
    TB_FIELD(nitroSound);
    TB_FIELD(closeDoorSound);
    TB_FIELD(openDoorSound);
    TB_OP(SetAllSoundVolumes);
}

}  // namespace tb
