/*
 * Builds an audio source on a new child object under the vehicle's shared sound container, and
 * returns null when there is no vehicle.
 */
#include "platform/vehicle/VehicleSounds.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SceneObject.hpp"

namespace tb {

AudioSource* makeVehicleSound(SceneObject* vehicle, const std::string& name, const std::string& clip, bool loop) {
    if (!vehicle) return nullptr;
    Engine& engine = vehicle->engine();
    SceneObject* container = vehicle->findChild(kVehicleAudioContainer);
    if (!container) container = engine.createObject(kVehicleAudioContainer, vehicle);
    // A new holder is made on each call, even if one with this name exists.
    SceneObject* holder = engine.createObject(name, container);
    auto* source = holder->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->loop = loop;
    if (!clip.empty()) {
        std::string error;
        source->clip = AudioClips::findOrLoad(clip, error);
        // A clip that fails to load is only logged; the caller still gets a source.
        if (!source->clip) logf("{}: sound \"{}\" not available: {}", vehicle->name, clip, error);
    }
    return source;
}

}  // namespace tb
