// The second vehicle pack's controller: its six sounds live under the vehicle's sound container
// and each volume goes to its own source.
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/SceneObject.hpp"
#include "platform/vehicle/PackCarController.hpp"

#include <gtest/gtest.h>

namespace {

// Adding the component is enough to create the container and its six sources; the test builds none
// of them itself.
TEST(PackCarController, SixSoundsUnderTheContainerEachTakingItsOwnVolume) {
    tb::Engine engine;
    auto* van = engine.createObject("Van");
    auto* pack = van->AddComponent<tb::PackCarController>();

    tb::SceneObject* container = van->findChild("All Audio Sources");
    ASSERT_NE(container, nullptr);
    // Listed in the argument order of setSoundVolumes, so index i matches the i-th volume below.
    tb::AudioSource* sources[] = {pack->crashSound, pack->idleEngineSound, pack->hornSound,
                                  pack->nitroSound, pack->closeDoorSound,  pack->openDoorSound};
    for (tb::AudioSource* s : sources) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->object()->transform().parent(), &container->transform());
    }
    // Compares all 15 pairs, since two fields sharing one source would overwrite each other's
    // volume.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) ASSERT_NE(sources[i], sources[j]);

    // Six different values expose swapped sources, and the last one, 1.7, must be limited to 1.
    pack->setSoundVolumes(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.7f);
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(sources[i]->volume, want[i]) << "sound " << i;

    pack->SetAllSoundVolumes(0);
    for (tb::AudioSource* s : sources) EXPECT_EQ(s->volume, 0.0f);
}

}  // namespace
