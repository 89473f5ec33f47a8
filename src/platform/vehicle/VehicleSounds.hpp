#pragma once
// The audio sources a vehicle makes for itself when the scene did not author them. They all live
// under one child object named "All Audio Sources", so the game can silence a vehicle by
// deactivating that object.
#include <string>

namespace tb {

class AudioSource;
class SceneObject;

inline constexpr const char* kVehicleAudioContainer = "All Audio Sources";

// A new source on a child `name` of the vehicle's container (made if missing), playing the named
// clip. An unknown clip is logged and leaves the source silent.
AudioSource* makeVehicleSound(SceneObject* vehicle, const std::string& name, const std::string& clip, bool loop);

}  // namespace tb
