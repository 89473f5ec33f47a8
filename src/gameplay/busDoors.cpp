/*
 * Counts passengers through one trip: each boarding raises _Enterspeople and shows a seated
 * figure, each exit reverses that and raises count. Boarding past Playerprefz::No_passengers
 * brings up the HUD's close-doors button and sets PassengerPicked; the fourth exit asks the HUD to
 * close the doors and marks the trigger complete. Closing leads to OnDoorclose, which does nothing
 * unless Playerprefz::GameCompleted is set, and otherwise ends the level and starts the result
 * sequence.
 */
#include "gameplay/busDoors.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/VehicleLink.hpp"
#include "passengers/DropPassenger.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClipCodec.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/paths/PathContainer.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "results/GamePanelS.hpp"

using namespace tb;

namespace {

ParkingUI* hud() { return ParkingUI::Instance; }

}  // namespace

// The trigger of the same bus; the one in the scene for doors that stand alone.
BusTrigger* busDoors::busTrigger() const {
    if (auto* own = object()->GetComponent<BusTrigger>()) return own;
    return object()->engine().findObjectOfType<BusTrigger>();
}

namespace {

void playExtra(const AudioClipRef& clip) {
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_Play_extraMusics(clip);
}

}  // namespace

void busDoors::Awake() {
    // The scene singleton is set before the first frame: the crowd and the HUD reach the doors
    // of the bus that is driven (only the chosen bus is active).
    instance = this;
    doorAnims = object()->GetComponent<Animator>();
}

void busDoors::Start() {
    instance = this;
    if (!doorAnims) doorAnims = object()->GetComponent<Animator>();
}

void busDoors::OnDestroy() {
    // Cleared only while it still points here, so doors destroyed late do not wipe the entry of
    // others that took over.
    if (instance == this) instance = nullptr;
}

void busDoors::openDoors() {
    setActive(Buscam, true);
    if (doorAnims) doorAnims->Play("open");
}

void busDoors::OnDoorOpens() {
    if (hud()) hud()->showClosedoors();
}

void busDoors::closing() {
    StartCoroutine(waitforDoorClose());
    playExtra(clip_closeDoor);
    if (hud()) setActive(hud()->HandImg, false);
}

void busDoors::DoorClosed() {
    closing();
    // The "close" clip ends with the doors' completion (an event on the clip), so closing after
    // the drop-off completes the level; at the stop that completion does nothing.
    if (doorAnims) doorAnims->Play("close");
}

void busDoors::DoorClosed2() {
    closing();
    // This path plays no clip, so no clip event arrives and the timer leads to OnDoorclose
    // instead. The string must match the method's name.
    Invoke("Delay", 1.2f);
}

void busDoors::Delay() { OnDoorclose(); }

void busDoors::OnDoorclose() {
    if (!Playerprefz::GameCompleted) return;
    VehicleLink::holdFuelUse();
    if (!Playerprefz::RandomMode) Playerprefz::setUnlockNextLevel();
    Playerprefz::PassengerPicked = false;
    playExtra(clip_OnReachedDestination);
    StartCoroutine(CallAds());
}

// Shows the status panel for 2 s of game time, so a pause holds it, then swaps it for the result
// panel. Without a HUD it ends at once.
Routine busDoors::CallAds() {
    ParkingUI* ui = hud();
    if (!ui) co_return;
    setActive(ui->panel_Status, true);
    co_await WaitForSeconds{2};
    setActive(ui->panel_Status, false);
    setActive(ui->GameCompletePanel, true);
    if (ui->GameCompletePanel)
        if (auto* panel = ui->GameCompletePanel->GetComponent<GamePanelS>())
            panel->OnLevel_Over(
                100, 0, true, [this] { adsCall(); }, 3);
}

void busDoors::adsCall() {}

Routine busDoors::waitforDoorClose() {
    // Real time, unlike the wait in CallAds: the door camera goes off after 3 s even at time scale
    // 0.
    co_await WaitForSecondsRealtime{3};
    setActive(Buscam, false);
}

// The index is the count before this boarder, so the first shows figure 0; boarders beyond the
// list are still counted. The later comparison is strict: with No_passengers at 3, the third
// boarder gives 3 > 3, false, and the fourth gives 4 > 3, which brings up the button.
void busDoors::OnEnterPeople() {
    if (_Enterspeople < int(Sittingpeoples.size())) setActive(Sittingpeoples[size_t(_Enterspeople)], true);
    _Enterspeople += 1;
    if (_Enterspeople > Playerprefz::No_passengers) {
        OnDoorOpens();
        Playerprefz::PassengerPicked = true;
    }
}

void busDoors::OnPeopleExit() {
    // Lowered before it serves as an index, the reverse of boarding: with 4 aboard it becomes 3
    // and hides figure 3, the last one shown.
    _Enterspeople -= 1;
    if (_Enterspeople >= 0 && _Enterspeople < int(Sittingpeoples.size()))
        setActive(Sittingpeoples[size_t(_Enterspeople)], false);
    count += 1;
    BusTrigger* trigger = busTrigger();
    if (trigger) setActive(trigger->CompleteParticle, true);
    if (trigger && count >= 1 && count <= 4) {
        // count is already raised, so the first to leave uses entry 0 of both lists and the fourth
        // entry 3. A list that is too short gives null, which is logged.
        const size_t k = size_t(count - 1);
        SceneObject* passenger = k < trigger->characterlistl.size() ? trigger->characterlistl[k] : nullptr;
        SceneObject* drop = k < trigger->DropPoint.size() ? trigger->DropPoint[k] : nullptr;
        if (!passenger || !drop) {
            logf("No drop position for passenger {} to get off", count);
        } else if (auto* walk = passenger->GetComponent<DropPassenger>()) {
            walk->target = &drop->transform();
        }
    }
    // Equality starts the sound and its delayed follow-up once, at the fourth exit; the block
    // below runs again for later exits.
    if (count == 4) {
        auto* manager = object()->engine().findObjectOfType<GamePlayManager>();
        if (manager && manager->Audio_Clip.size() > 3 && manager->Audio_Clip[3])
            if (auto* sound = manager->Audio_Clip[3]->GetComponent<AudioSource>()) sound->Play();
        Invoke("DelaySound", 5.0f);
    }
    if (count >= 4) {
        if (hud()) hud()->closeDoors();
        _ischeck = true;
        if (trigger) trigger->_Complete = true;
        PrefStore::current().SetString("Hand", "Yes");
    }
}

void busDoors::DelaySound() {
    if (SceneObject* extra = object()->engine().findWithTag("ExtraSound"))
        if (auto* source = extra->GetComponent<AudioSource>()) source->volume = 1;
}

TB_REGISTER_TYPE(busDoors) {
    TB_FIELD(doorAnims);
    TB_FIELD(_Enterspeople);
    TB_FIELD(speed);
    TB_FIELD(clip_OpenDoor);
    TB_FIELD(clip_closeDoor);
    TB_FIELD(clip_reverseSound);
    TB_FIELD(clip_OnReachedDestination);
    TB_FIELD(path_forRightside);
    TB_FIELD(path_forLeftSide);
    TB_FIELD(path_forBackDoorRight);
    TB_FIELD(Sittingpeoples);
    TB_FIELD(Enterpeople);
    TB_FIELD(Exitpeople);
    TB_FIELD(Buscam);
    TB_FIELD(_ischeck);
    TB_FIELD(count);
    TB_OP(openDoors);
    TB_OP(OnDoorOpens);
    TB_OP(DoorClosed);
    TB_OP(DoorClosed2);
    TB_OP(Delay);
    TB_OP(OnDoorclose);
    TB_OP(adsCall);
    TB_OP(OnEnterPeople);
    TB_OP(OnPeopleExit);
    TB_OP(DelaySound);
}
