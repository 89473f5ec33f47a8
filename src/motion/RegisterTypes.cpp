/*
 * Enters the motion components in the type registry and hooks the path check into the scene rules.
 */
#include "motion/RegisterTypes.hpp"

#include "motion/ExecuteLerp.hpp"
#include "motion/GiveWay.hpp"
#include "motion/LerpCameraAnimation.hpp"
#include "motion/LerpPathScript.hpp"
#include "motion/LerpPointData.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

// A new component type of this folder needs its own registerType line here.
void registerMotionTypes(TypeRegistry& types) {
    addSceneRule("", checkLerpPaths);
    registerType<ExecuteLerp>(types);
    registerType<GiveWay>(types);
    registerType<LerpCameraAnimation>(types);
    registerType<LerpPathScript>(types);
    registerType<LerpPointData>(types);
}

}  // namespace tb
