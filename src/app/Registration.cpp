/*
 * Hands the process-wide TypeRegistry to one registration function per engine package and game
 * folder, then adds SelfTest and the drive and autopilot hooks. Scenario scripts look component
 * types up by name while they load, so registerAll has to run before a script is loaded;
 * runReplayCommand calls it before it reads a recording.
 */
#include "app/Registration.hpp"

#include "ads/RegisterTypes.hpp"
#include "app/Autopilot.hpp"
#include "app/SelfTest.hpp"
#include "app/scenario/ScenarioHooks.hpp"
#include "gameplay/RegisterTypes.hpp"
#include "menus/RegisterTypes.hpp"
#include "motion/RegisterTypes.hpp"
#include "passengers/RegisterTypes.hpp"
#include "persistence/RegisterTypes.hpp"
#include "platform/anim/RegisterTypes.hpp"
#include "platform/audio/RegisterTypes.hpp"
#include "platform/paths/RegisterTypes.hpp"
#include "platform/physics/RegisterTypes.hpp"
#include "platform/render/RegisterTypes.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/RegisterTypes.hpp"
#include "platform/vehicle/RegisterTypes.hpp"
#include "replay/RegisterTypes.hpp"
#include "results/RegisterTypes.hpp"

#include <mutex>

namespace tb {

void registerAll() {
    // One flag serves the whole process: callers that arrive together wait until the first has
    // finished, and if a registration throws, the flag stays unset and the next call runs the list
    // from its start.
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& types = TypeRegistry::get();
        // The engine's packages.
        registerUiTypes(types);
        registerAudioTypes(types);
        registerRenderTypes(types);
        registerAnimTypes(types);
        registerPathsTypes(types);
        registerPhysicsTypes(types);
        registerVehicleTypes(types);
        // The game.
        registerGameplayTypes(types);
        registerPassengerTypes(types);
        registerPersistenceTypes(types);
        registerMenuTypes(types);
        registerResultsTypes(types);
        registerMotionTypes(types);
        registerAdsTypes(types);
        registerReplayTypes(types);
        // The app's own.
        registerType<SelfTest>(types);
        ScenarioHooks::installDrive();
        Autopilot::installHooks();
    });
}

}  // namespace tb
