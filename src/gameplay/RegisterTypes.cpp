/*
 * Puts the gameplay components into a type registry with a single call and gives the content
 * loader the check for the driving scene.
 */
#include "gameplay/RegisterTypes.hpp"

#include "gameplay/BackToRoad.hpp"
#include "gameplay/BusArrow.hpp"
#include "gameplay/BusTrigger.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/DrivingSceneRules.hpp"
#include "gameplay/FadeCamera.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/HudReadouts.hpp"
#include "gameplay/InstructionPannel.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/LevelRoute.hpp"
#include "gameplay/Minimap.hpp"
#include "gameplay/ModeText.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/Signals.hpp"
#include "gameplay/TimeDisplay.hpp"
#include "gameplay/busDoors.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"

namespace tb {

void registerGameplayTypes(TypeRegistry& types) {
    // The rule does not depend on `types`: every call of this function adds it again, whichever
    // registry is passed in.
    addContentRule("driving scene", driving_rules::checkDrivingScene);
    // The class itself is the template argument, not its name as a string, so a component added to
    // this list also needs the header that declares it among the includes above.
    registerType<LevelManager>(types);
    registerType<Signals>(types);
    registerType<FadeCamera>(types);
    registerType<BusArrow>(types);
    registerType<BusTrigger>(types);
    registerType<DirectionUI>(types);
    registerType<busDoors>(types);
    registerType<ParkingUI>(types);
    registerType<Level>(types);
    registerType<InstructionPannel>(types);
    registerType<GamePlayManager>(types);
    registerType<TimeDisplay>(types);
    registerType<StreetMap>(types);
    registerType<LevelRoute>(types);
    registerType<Minimap>(types);
    registerType<ModeText>(types);
    registerType<Speedometer>(types);
    registerType<SteerIndicator>(types);
    registerType<BackToRoad>(types);
    registerType<ControlsHint>(types);
}

}  // namespace tb
