#pragma once
// Sets the driving scene up when it is created: the chosen bus, the chosen mode and its level, the
// level's fuel rate, the stored sound and control settings, the tutorial objects. It also owns the
// scene's sound and control-scheme toggles and the effect sounds other components play.
//
// There is one per driving scene; it is found by type, it keeps no static pointer to itself.
#include "gameplay/Mode.hpp"
#include "platform/core/Component.hpp"

#include <string>
#include <vector>

namespace tb {
class SceneObject;
}

class GamePlayManager : public tb::Component {
    TB_COMPONENT(GamePlayManager)
public:
    int vehicleNo = 0;
    bool Testvehicle = false;                   // use the scene's vehicleNo, not the garage's choice
    std::vector<tb::SceneObject*> AllVehicles;  // one per garage bus, in garage order
    Mode _Mode = Mode::ParkingMode;
    tb::SceneObject* ParkingMode = nullptr;
    tb::SceneObject* FreeMode = nullptr;
    tb::SceneObject* Pick_DropMode = nullptr;
    bool TestMode = false;  // use the scene's _Mode, not the stored one
    std::vector<tb::SceneObject*> TutorialObject;
    tb::SceneObject* Animation_Handler = nullptr;
    tb::SceneObject* InstractionPanel = nullptr;
    int count = 0;  // next tutorial step
    tb::SceneObject* BgSound = nullptr;
    tb::SceneObject* Cheers = nullptr;
    tb::SceneObject* Collect = nullptr;
    std::vector<float> fuelConsumptionRateParking;   // per level
    std::vector<float> fuelConsumptionRatePickDrop;  // per level
    tb::SceneObject* SoundOnButton = nullptr;
    tb::SceneObject* SoundOffButton = nullptr;
    tb::SceneObject* SfxOnButton = nullptr;
    tb::SceneObject* SfxOffButton = nullptr;
    tb::SceneObject* ArrowButton = nullptr;
    tb::SceneObject* SteeringButton = nullptr;
    // 0: start-light beep, 3: drop-off sound; 1 and 2 only follow the effects switch.
    std::vector<tb::SceneObject*> Audio_Clip;
    tb::SceneObject* LoadSound = nullptr;
    tb::SceneObject* DirectionIndecate = nullptr;

    void CurrentMode();
    void SoundOn();
    void SoundOff();
    void SfxOn();
    void SfxOff();
    void SteeringFun();
    void ArrowFun();
    // Stores the steering sensitivity (percent, kept within 50..150) and applies it at once.
    void SetSteeringSensitivity(int percent);
    void GameStart();
    void OpenParkingLevel();
    void OpenFreeMode();
    void OpenPickNDrop();
    void Delayoff();
    void Delayon();
    // One tutorial step: the next tutorial control and the hand animation, unless the player has
    // done the tutorial. Does not advance `count`; the start lights do that.
    void TutorialStep();

    // The second vehicle pack's six sound sources, in the order crash, idle engine, horn, nitro,
    // close door, open door. `controller` is that pack's controller component.
    void SetUpVehicleSFXSettings(tb::Component* controller, float crashVolume, float IdleEngineVolume, float hornVolume,
                                 float nitroVolume, float closeDoorVolume, float openDoorVolume);

    void Awake() override;
    void Start() override;

private:
    void setSfxVolume(float v);
    void openLevelSet(tb::SceneObject* modeRoot);
    // The "All Audio Sources" container of the bus in use, on or off; nothing without one.
    void setVehicleSounds(bool on);
    // The level's fuel rate and the mode's analytics event with the level number.
    void reportLevelMode(const std::vector<float>& fuelRates, const std::string& event);
};
