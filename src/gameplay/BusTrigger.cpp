#include "gameplay/BusTrigger.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/DirectionUI.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/VehicleLink.hpp"
#include "gameplay/busDoors.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Time.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Register.hpp"
#include "results/GamePanelS.hpp"

#include <cmath>

using namespace tb;

namespace {

void setNoHints(bool on) {
    if (BusArrow::instance) BusArrow::instance->dontuseTargetDirection = on;
}

// The bus stops answering the player's inputs; the vehicle rolls on by itself.
void takeControl() { VehicleLink::setCanControl(false); }

ParkingUI* hud() { return ParkingUI::Instance; }

// Standing still for the doors: the bus's own body stops taking part in the simulation.
void freezeBus(SceneObject* bus) {
    if (auto* body = bus->GetComponentInParent<Rigidbody>()) body->SetKinematic(true);
}

}  // namespace

namespace {

// The bay, the stop and the drop point wait while the fuel-ended panel stands: a bus that rolled
// on empty has not reached them until the player has fuel again.
bool levelZonesWait(SceneObject* zone) {
    return hud() && hud()->fuelEnded() &&
        (zone->CompareTag("parkpoint") || zone->CompareTag("pickpoint") || zone->CompareTag("droppoint"));
}

}  // namespace

void BusTrigger::OnTriggerEnter(Collider* other) {
    SceneObject* zone = other->object();
    if (levelZonesWait(zone)) {
        if (zone->CompareTag("parkpoint")) bayEntryWaiting_ = true;
        return;
    }
    if (zone->CompareTag("checkpoint")) {
        zone->SetActive(false);
        CheckpointDetected();
    } else if (zone->CompareTag("parkpoint")) {
        enterBay();
    }
}

void BusTrigger::enterBay() {
    bayEntryWaiting_ = false;
    Parked = true;
    waittime = 0;
    timei = 2;
    if (hud()) hud()->FillParking(0);
    setNoHints(true);
    _Complete = true;
}

void BusTrigger::OnTriggerStay(Collider* other) {
    SceneObject* zone = other->object();
    if (levelZonesWait(zone)) return;
    const float step = Time::deltaTime();
    if (zone->CompareTag("parkpoint")) {
        // Entered while the fuel-ended panel stood: the bus arrives now.
        if (bayEntryWaiting_) enterBay();
        parkingHold(zone, step);
    }
    else if (zone->CompareTag("pickpoint")) atBusStop(zone, step);
    else if (zone->CompareTag("droppoint")) atDropPoint(zone, step);
    else if (zone->CompareTag("chowk") && !Parked) atJunction(zone);
}

void BusTrigger::parkingHold(SceneObject* bay, float step) {
    setActive(CompleteParticle, true);
    PrefStore::current().SetString("Hand", "Yes");
    // The first two seconds let the driver settle the bus; it may still move and leave.
    timei -= step;
    if (timei > 0) return;
    waittime += step;
    // The gauge is fed seconds; its image is full after the first one.
    if (hud()) hud()->FillParking(waittime);
    takeControl();
    setActive(_AnimatedCameraForPark, true);
    if (waittime >= Parkwait) {
        bay->SetActive(false);  // the bay is gone, which ends this stay
        BusParked();
    }
}

void BusTrigger::atBusStop(SceneObject* zone, float step) {
    takeControl();
    if (!_fadein) {
        if (hud()) setActive(hud()->FadePanel, true);
        _fadein = true;
    }
    timei -= step;
    if (timei <= 0) freezeBus(object());
    if (hud()) hud()->showOpendoors(zone);
    if (busDoors::instance) setActive(busDoors::instance->Enterpeople, true);
    setNoHints(true);
    if (auto* mesh = zone->GetComponent<MeshRenderer>()) mesh->setEnabled(false);
}

void BusTrigger::atDropPoint(SceneObject* zone, float step) {
    takeControl();
    if (CameraMode.size() >= 2) {
        setActive(CameraMode[0], true);
        setActive(CameraMode[1], false);
    }
    VehicleLink::setThirdPersonCamera();
    timei -= step;
    if (timei <= 0) freezeBus(object());
    if (busDoors::instance) setActive(busDoors::instance->Enterpeople, false);
    VehicleLink::setOrbitInThirdPerson(false);
    Playerprefz::GameCompleted = true;
    if (hud()) hud()->showOpendoors(zone);
    if (busDoors::instance) setActive(busDoors::instance->Exitpeople, true);
    setNoHints(true);
    _Complete = true;
}

void BusTrigger::atJunction(SceneObject* zone) {
    BusArrow* arrow = BusArrow::instance;
    if (!arrow) return;
    // The hint uses the distance of the previous step; this step's is stored for the next one.
    arrow->CheckWay();
    const Vec3 d = zone->transform().position() - transform().position();
    arrow->_Distance = int(std::sqrt(glm::dot(d, d)));
}

void BusTrigger::OnTriggerExit(Collider* other) {
    SceneObject* zone = other->object();
    if (zone->CompareTag("parkpoint")) {
        waittime = 0;
        bayEntryWaiting_ = false;
    }
    if (zone->CompareTag("chowk")) {
        if (DirectionUI::instance) DirectionUI::instance->OffAllDirections();
        setNoHints(false);
        if (DirectionUI::instance) DirectionUI::instance->turnOff = false;
    }
    // The doors remove the stop's or the drop point's zone under a bus the game holds for them;
    // its driving controls come back when the player has the bus again (closing the doors gives
    // it back), not while passengers are still walking.
    const bool driving = VehicleLink::canControl();
    if (zone->CompareTag("pickpoint") && tempflag) {
        timei = 2;
        if (hud()) {
            setActive(hud()->OpenDoorBTN, false);
            setActive(hud()->HandImg, false);
            if (driving) setActive(hud()->GameplayUI, true);
        }
        setNoHints(false);
        tempflag = false;
    }
    if (zone->CompareTag("droppoint") && tempflag) {
        timei = 2;
        setNoHints(false);
        if (hud()) {
            setActive(hud()->OpenDoorBTN, false);
            setActive(hud()->HandImg, false);
            if (driving) setActive(hud()->GameplayUI, true);
        }
    }
}

void BusTrigger::CheckpointDetected() {
    LevelManager* levels = LevelManager::Instance;
    if (!levels) return;
    levels->PlayCollect();
    if (levels->CurrentLevel) levels->CurrentLevel->PopNextCheckpoint();
}

void BusTrigger::BusParked() {
    if (CallOnce) return;
    VehicleLink::holdFuelUse();
    if (hud()) hud()->FillParking(0);
    if (LevelManager::Instance) LevelManager::Instance->PlayCheers();
    StartCoroutine(CallAds());
    log("Completed");
    CallOnce = true;
}

Routine BusTrigger::CallAds() {
    ParkingUI* ui = hud();
    if (!ui) co_return;
    setActive(ui->panel_Status, true);
    co_await WaitForSeconds{2};
    setActive(ui->panel_Status, false);
    setActive(ui->GameCompletePanel, true);
    if (ui->GameCompletePanel)
        if (auto* panel = ui->GameCompletePanel->GetComponent<GamePanelS>())
            panel->OnLevel_Over(
                100, 0, true, [this] { OnGameComplete(); }, 3);
}

void BusTrigger::OnGameComplete() {
    if (!Playerprefz::RandomMode) Playerprefz::setUnlockNextLevel();
}

TB_REGISTER_TYPE(BusTrigger) {
    TB_FIELD(waittime);
    TB_FIELD(timei);
    TB_FIELD(Parkwait);
    TB_FIELD(Parked);
    TB_FIELD(_AnimatedCameraForPark);
    TB_FIELD(_Complete);
    TB_FIELD(CharcterPostion);
    TB_FIELD(characterlistl);
    TB_FIELD(DropPoint);
    TB_FIELD(CameraMode);
    TB_FIELD(count);
    TB_FIELD(_fadein);
    TB_FIELD(CompleteParticle);
    TB_FIELD(tempflag);
    TB_FIELD(CallOnce);
    TB_OP(CheckpointDetected);
    TB_OP(BusParked);
    TB_OP(OnGameComplete);
}
