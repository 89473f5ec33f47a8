#include "gameplay/ParkingUI.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/VehicleLink.hpp"
#include "gameplay/busDoors.hpp"
#include "passengers/PublicManager.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Time.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "results/AdsControllerLink.hpp"
#include "results/InterstitialThenPanel.hpp"

using namespace tb;

TB_REGISTER_TYPE(ParkingUI) {
    TB_FIELD(ParkedImg);
    TB_FIELD(GameCompletePanel);
    TB_FIELD(GameFailPanel);
    TB_FIELD(GamePausePanel);
    TB_FIELD(SettingPanel);
    TB_FIELD(OpenDoorBTN);
    TB_FIELD(CloseDoorBTN);
    TB_FIELD(HandImg);
    TB_FIELD(panel_OnFuelENd);
    TB_FIELD(panel_Status);
    TB_FIELD(Loading_temp);
    TB_FIELD(GameplayUI);
    TB_FIELD(icon_Refilling);
    TB_FIELD(IMG_RefillBar);
    TB_FIELD(GamePlayButton);
    TB_FIELD(_Complete);
    TB_FIELD(FuelIcon);
    TB_FIELD(count);
    TB_FIELD(pusecheck);
    TB_FIELD(FadePanel);
    TB_FIELD(BusStandPos);
    TB_FIELD(ReverseForward_Btn);
    TB_FIELD(forwardImg);
    TB_FIELD(ControlBtn);
    TB_FIELD(ImgControl);
    TB_FIELD(CompleteSound);
    TB_FIELD(isPause);
    TB_FIELD(_value);
    TB_FIELD(pickpoint);
    TB_FIELD(countNumber);
    TB_FIELD(count_forward);

    TB_OP(FillParking);
    TB_OP(ShowRefillingIMG);
    TB_OP(RefillFuel);
    TB_OP(PauseGame);
    TB_OP(PauseFromKey);
    TB_OP(Setting_fun);
    TB_OP(RESUME_BTN_panel);
    TB_OP(RestartScene);
    TB_OP(NextLevel);
    TB_OP(ChangeCamera);
    TB_OP(ChangeControl_fun);
    TB_OP(ReverseForward_fun);
    TB_OP(showOpendoors);
    TB_OP(showClosedoors);
    TB_OP(OpenDoors);
    TB_OP(Delay);
    TB_OP(closeDoors);
    TB_OP(CompletePanelOn);
}

namespace {

// Absolute fuel amounts, not fractions of the tank.
constexpr float kFuelEmpty = 0.5f;
constexpr float kFuelLow = 30.0f;
// How hard the bus is stopped once the tank is empty, in m/s² (from town speed in about 2 s).
constexpr float kFuelEndedBraking = 7.0f;

void enableAnimator(SceneObject* o, bool on) {
    if (!o) return;
    if (auto* anim = o->GetComponent<Animator>()) anim->setEnabled(on);
}

}  // namespace

void ParkingUI::Awake() {
    Instance = this;
    if (ParkedImg) {
        ParkedImg->object()->SetActive(true);
        ParkedImg->SetFillAmount(0);
    }
    VehicleLink::connectHooks();
}

void ParkingUI::Start() {
    StartCoroutine(TimeOut());
    PrefStore::current().SetInt("OnCompleteLevel", 0);
    AudioListener::setVolume(kDrivingVolume);
}

void ParkingUI::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
        VehicleLink::disconnectHooks();
    }
}

void ParkingUI::FillParking(float fill) {
    if (ParkedImg) ParkedImg->SetFillAmount(fill);
}

void ParkingUI::ShowFuel(float amount, float totalAmount) {
    if (IMG_RefillBar && totalAmount > 0) IMG_RefillBar->SetFillAmount(amount / totalAmount);
    if (amount <= kFuelEmpty) {
        // A bus that rolls into the bay (or to the drop point) on an empty tank has made it: the
        // result follows, so no refill-or-restart panel stands over it.
        const bool ended = !drivingOver();
        setActive(panel_OnFuelENd, ended);
        if (ended) holdBusForFuel();
        return;
    }
    if (amount > kFuelLow) {
        setActive(icon_Refilling, false);
        enableAnimator(FuelIcon, false);
    } else if (amount < kFuelLow) {
        setActive(icon_Refilling, true);
        if (IMG_RefillBar) IMG_RefillBar->color = Color::red();
        enableAnimator(FuelIcon, true);
    }
    // At exactly the low mark the gauge is left as it was.
}

void ParkingUI::ShowRefillingIMG(bool status) {
    setActive(icon_Refilling, status);
    if (IMG_RefillBar) enableAnimator(IMG_RefillBar->object(), status);
}

void ParkingUI::RefillFuel() {
    if (IMG_RefillBar) {
        IMG_RefillBar->SetFillAmount(1);
        IMG_RefillBar->color = Color::green();
    }
    setActive(icon_Refilling, false);
    enableAnimator(FuelIcon, false);
    VehicleLink::startEngineAndFillTank();
    setActive(panel_OnFuelENd, false);
    releaseBusAfterFuel();
}

bool ParkingUI::fuelEnded() const { return panel_OnFuelENd && panel_OnFuelENd->activeInHierarchy(); }

void ParkingUI::holdBusForFuel() {
    if (!fuelHold_.held) {
        // What the game had made of the bus before (a stop holds it for the doors) comes back
        // with the fuel.
        fuelHold_ = {true, VehicleLink::canControl(), VehicleLink::bodyHeld()};
    }
    VehicleLink::setCanControl(false);
    // A firm stop rather than a roll on into whatever lies ahead.
    VehicleLink::brakeToStandstill(Time::fixedDeltaTime(), kFuelEndedBraking);
}

void ParkingUI::releaseBusAfterFuel() {
    if (!fuelHold_.held) return;
    if (!fuelHold_.bodyWasHeld) VehicleLink::releaseBody();
    VehicleLink::setCanControl(fuelHold_.hadControl);
    fuelHold_ = {};
}

Routine ParkingUI::TimeOut() {
    logf("{}outSide", count);
    for (;;) {
        // The clock stops for good once the level's driving is over; there is no time limit.
        if (drivingOver()) co_return;
        co_await WaitForSeconds{1};
        count += 1;
    }
}

bool ParkingUI::drivingOver() const {
    auto* trigger = object()->engine().findObjectOfType<BusTrigger>();
    return trigger && trigger->_Complete;
}

void ParkingUI::PauseGame() {
    pusecheck = true;
    Playerprefz::SetTimeScale();
    AudioListener::setVolume(0);
    isPause = true;
    StartCoroutine(CallAds());
}

void ParkingUI::PauseFromKey() {
    if (!GameplayUI || !GameplayUI->activeInHierarchy() || Time::timeScale() <= 0.0f || drivingOver()) return;
    if (!VehicleLink::canControl()) return;  // the mission panel, the lights or a stop hold the bus
    PauseGame();
}

Routine ParkingUI::CallAds() {
    setActive(GameplayUI, false);
    Time::setTimeScale(0);
    co_await ShowInterstitalAds(GamePausePanel);
}

Routine ParkingUI::ShowInterstitalAds(SceneObject* _panel) {
    // Real-time waits: the game is already standing still behind the ad.
    return interstitialThenPanel(_panel, AdWaitClock::Real);
}

void ParkingUI::Setting_fun() {
    Playerprefz::SetTimeScale();
    StartCoroutine(CallAds_Setting());
}

Routine ParkingUI::CallAds_Setting() {
    setActive(Loading_temp, true);
    setActive(GameplayUI, false);
    co_await WaitForSeconds{0.5f};
    co_await WaitForSeconds{1.5f};
    setActive(Loading_temp, false);
    setActive(SettingPanel, true);
    Time::setTimeScale(0);
}

void ParkingUI::RESUME_BTN_panel() {
    setActive(SettingPanel, false);
    setActive(GameplayUI, true);
    Time::setTimeScale(Playerprefz::GetTimeScale());
}

void ParkingUI::RestartScene() { object()->engine().loadScene(Playerprefz::SCN_Gameplay1); }

void ParkingUI::NextLevel() {
    VehicleLink::resumeFuelUse();
    if (LevelManager* levels = LevelManager::Instance) {
        levels->StartNextLevel();
        levels->Initial();
    }
    VehicleLink::releaseBody();
    setActive(GameCompletePanel, false);
}

void ParkingUI::ChangeCamera() {
    _value += 1;
    if (_value >= 3) _value = 0;
    // The bus in use carries the two camera objects on its trigger component.
    BusTrigger* trigger = nullptr;
    if (SceneObject* bus = VehicleLink::activePlayerVehicle()) trigger = bus->GetComponentInChildren<BusTrigger>();
    auto show = [trigger](size_t i, bool on) {
        if (trigger && i < trigger->CameraMode.size()) setActive(trigger->CameraMode[i], on);
    };
    show(0, _value != 1);
    show(1, _value == 1);
    if (_value == 0) VehicleLink::setThirdPersonCamera();
    if (_value == 2) VehicleLink::setTopViewCamera();
}

void ParkingUI::ChangeControl_fun() {
    countNumber += 1;
    if (countNumber >= 2) countNumber = 0;
    // The gameplay manager's own scheme operations mark its buttons, set the scheme, the sprite and
    // the stored setting, and leave countNumber where this toggle just put it.
    auto* manager = object()->engine().findObjectOfType<GamePlayManager>();
    if (!manager) return;
    if (countNumber == 1) manager->SteeringFun();
    else manager->ArrowFun();
}

void ParkingUI::ReverseForward_fun() {
    count_forward += 1;
    if (count_forward >= 2) count_forward = 0;
    const size_t sprite = count_forward == 1 ? 0 : 1;
    if (ReverseForward_Btn && sprite < forwardImg.size())
        if (auto* img = ReverseForward_Btn->GetComponent<Image>()) img->sprite = forwardImg[sprite];
    if (count_forward == 1) VehicleLink::shiftGearDown();
    else VehicleLink::shiftGearUp();
}

void ParkingUI::showOpendoors(SceneObject* Point) {
    pickpoint = Point;
    setActive(OpenDoorBTN, true);
    setActive(GameplayUI, false);
    // The hand only points at the button in the first two pick-and-drop levels.
    if (Playerprefz::getUnlockedLevel(2) <= 1) setActive(HandImg, true);
}

void ParkingUI::showClosedoors() {
    setActive(CloseDoorBTN, true);
    setActive(GameplayUI, false);
}

void ParkingUI::OpenDoors() {
    // A second tap while the doors are about to open would send the crowd twice.
    if (IsInvoking("Delay")) return;
    Invoke("Delay", 1.0f);
}

void ParkingUI::Delay() {
    setActive(pickpoint, false);  // the zone goes, which ends the bus's stay in it
    setActive(OpenDoorBTN, false);
    setActive(HandImg, false);
    if (busDoors::instance) busDoors::instance->openDoors();
    if (PublicManager::instance) PublicManager::instance->StartWalking();
}

namespace {

// After the stop, not the drop point: the way on is shown.
void revealNextTarget() {
    if (Playerprefz::GameCompleted) return;
    if (LevelManager* levels = LevelManager::Instance)
        if (levels->CurrentLevel) levels->CurrentLevel->PopNextCheckpoint();
}

}  // namespace

void ParkingUI::closeDoors() {
    setActive(CloseDoorBTN, false);
    if (busDoors::instance) busDoors::instance->DoorClosed();
    setActive(HandImg, false);
    VehicleLink::setCanControl(true);
    VehicleLink::releaseBody();
    // The bus is the player's again, so are its steering and pedals on the screen.
    setActive(GameplayUI, true);
    revealNextTarget();
}

void ParkingUI::CompletePanelOn() {
    setActive(CloseDoorBTN, false);
    if (busDoors::instance) busDoors::instance->DoorClosed2();
    revealNextTarget();
}
