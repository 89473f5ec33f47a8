#pragma once
// The driving scene's heads-up display: the parking gauge, the fuel gauge and refuelling, the
// level clock, pausing, the settings panel, restart and the in-scene next level. Other
// components reach it through `Instance` and show or hide its panels directly.
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

#include <string>
#include <vector>

namespace tb {
class Image;
class SceneObject;
}  // namespace tb

class ParkingUI : public tb::Component {
    TB_COMPONENT(ParkingUI)
public:
    // The sound level while driving; pausing silences it and resuming brings it back.
    static constexpr float kDrivingVolume = 0.2f;
    tb::Image* ParkedImg = nullptr;  // parking gauge: its fill shows the parking hold
    static inline tb::PerEngine<ParkingUI*> Instance;
    tb::SceneObject* GameCompletePanel = nullptr;  // carries the result panel
    tb::SceneObject* GameFailPanel = nullptr;
    tb::SceneObject* GamePausePanel = nullptr;  // carries the result panel in its pause role
    tb::SceneObject* SettingPanel = nullptr;
    tb::SceneObject* OpenDoorBTN = nullptr;
    tb::SceneObject* CloseDoorBTN = nullptr;
    tb::SceneObject* HandImg = nullptr;  // pointing hand at the open-doors button, first levels only
    tb::SceneObject* panel_OnFuelENd = nullptr;
    tb::SceneObject* panel_Status = nullptr;  // banner shown for 2 s before the complete panel
    tb::SceneObject* Loading_temp = nullptr;  // short loading picture before the settings panel
    tb::SceneObject* GameplayUI = nullptr;    // the driving controls panel
    tb::SceneObject* icon_Refilling = nullptr;
    tb::Image* IMG_RefillBar = nullptr;  // fuel gauge; also carries an animator
    tb::SceneObject* GamePlayButton = nullptr;
    bool _Complete = false;
    tb::SceneObject* FuelIcon = nullptr;  // its animator runs while fuel is low
    float count = 0;                      // level clock: whole seconds of game time
    bool pusecheck = false;               // the player paused at least once
    tb::SceneObject* FadePanel = nullptr;
    std::vector<tb::SceneObject*> BusStandPos;  // stopping place at the bus stop, per level
    tb::SceneObject* ReverseForward_Btn = nullptr;
    std::vector<std::string> forwardImg;  // 2 sprites of the gear-direction button
    tb::SceneObject* ControlBtn = nullptr;
    std::vector<std::string> ImgControl;  // 0: steering wheel, 1: touch buttons
    tb::SceneObject* CompleteSound = nullptr;
    bool isPause = false;
    int _value = 0;                        // camera cycle position
    tb::SceneObject* pickpoint = nullptr;  // the stop or drop zone where the doors will open
    int countNumber = 0;                   // control-scheme toggle position
    int count_forward = 0;                 // gear-direction toggle position

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Gauges.
    void FillParking(float fill);
    void ShowFuel(float amount, float totalAmount);
    void ShowRefillingIMG(bool status);
    void RefillFuel();
    // The fuel-ended panel is up: the bus stands, and no zone completes the level meanwhile.
    bool fuelEnded() const;

    // The level clock.
    tb::Routine TimeOut();

    // Pause, with an interstitial before the pause panel.
    void PauseGame();
    // The keyboard's pause (Escape, P): pauses only while the player is driving, not over the
    // mission panel, a door button, another panel or after the level's driving is over.
    void PauseFromKey();
    tb::Routine CallAds();
    tb::Routine ShowInterstitalAds(tb::SceneObject* _panel);

    // Settings panel.
    void Setting_fun();
    tb::Routine CallAds_Setting();
    void RESUME_BTN_panel();

    void RestartScene();
    void NextLevel();

    // Cyclic driving toggles: camera, control scheme, gear direction.
    void ChangeCamera();
    void ChangeControl_fun();
    void ReverseForward_fun();

    // Door buttons at a stop or drop zone.
    void showOpendoors(tb::SceneObject* Point);
    void showClosedoors();
    void OpenDoors();
    void Delay();
    // Closes the doors and gives the bus and its driving controls back.
    void closeDoors();
    void CompletePanelOn();

private:
    // The bus has entered the parking bay or the drop point: the level's driving is over.
    bool drivingOver() const;
    // With the tank empty the player loses the bus, which is braked to a standstill and held;
    // refuelling gives back what the game had before.
    struct FuelHold {
        bool held = false;
        bool hadControl = false;
        bool bodyWasHeld = false;
    };
    FuelHold fuelHold_;
    void holdBusForFuel();
    void releaseBusAfterFuel();
};
