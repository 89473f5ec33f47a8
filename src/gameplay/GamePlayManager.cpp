/*
 * Sets up a driving run in two stages. Awake settles the bus and then the mode, because opening a
 * level mode hands the chosen bus to the level set and the fuel rate is looked up after that.
 * Start applies the stored music, effects and steering choices through the same functions that are
 * registered as operations for the toggles, so a restored setting and a tapped one take one path.
 * Those functions change the sound or controls, move the markers on the button pair and write the
 * preference back. Objects the scene leaves unset are mostly skipped, not treated as errors.
 */
#include "gameplay/GamePlayManager.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/VehicleLink.hpp"
#include "menus/LoadingScreen.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/device/Application.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/vehicle/VehicleSounds.hpp"

#include <string>

using namespace tb;

namespace {

PrefStore& prefs() { return PrefStore::current(); }

// A toggle button shows that it is chosen through its second child.
void mark(SceneObject* button, bool on) {
    // A missing button, or one without a second child, is left as it is.
    if (!button) return;
    if (Transform* marker = button->transform().child(1)) marker->object()->SetActive(on);
}

void setVolume(SceneObject* o, float v) {
    if (!o) return;
    if (auto* source = o->GetComponent<AudioSource>()) source->volume = v;
}

// The tune the player hears in the driving scene is the audio manager's, kept from the splash;
// the music switch silences it as well as the scene's own music object.
void setMusicVolume(SceneObject* bgSound, float v) {
    setVolume(bgSound, v);
    // The audio manager or its music source may be absent; then just the scene's own music object
    // changes.
    if (_AudioManagerF* audio = _AudioManagerF::_Ins(); audio && audio->AudSrc_BGmusic)
        audio->AudSrc_BGmusic->volume = v;
}

}  // namespace

// ---- scene creation

void GamePlayManager::Awake() {
    if (LoadingScreen::instance) LoadingScreen::instance->OnLoadingComplete(false);
    // All listed buses go off first, so at most one is active afterwards, whatever the scene had
    // switched on.
    for (SceneObject* bus : AllVehicles) setActive(bus, false);
    if (!Testvehicle) {
        vehicleNo = Playerprefz::getCurrrentGun();
        // With five buses the valid numbers are 0 to 4, so a stored 5 or -1 falls back to 0.
        if (vehicleNo < 0 || vehicleNo >= int(AllVehicles.size())) {
            // A bus this scene does not hold (a broken store): the starter bus is always owned.
            logf("Stored bus {} is not in this scene; driving bus 0", vehicleNo);
            // Just the member is corrected; unlike the mode below, the stored choice is not
            // rewritten.
            vehicleNo = 0;
        }
    }
    // The range is tested again because Testvehicle skips the correction above, and because bus 0
    // does not exist in an empty list. Out of range, no bus is switched on.
    if (vehicleNo >= 0 && vehicleNo < int(AllVehicles.size())) setActive(AllVehicles[size_t(vehicleNo)], true);
    if (!TestMode) {
        const int stored = Playerprefz::getCurrentMode();
        if (!isPlayableMode(stored)) {
            // Only 0 to 2 start a run; anything else would open no mode and leave the player in an
            // empty town. Parking is the mode every player has, and the store is put right so the
            // result screen and the unlocks agree with what was played.
            logf("Stored mode {} is not a mode; playing parking mode", stored);
            prefs().SetInt(Playerprefz::MODE_Current, int(Mode::ParkingMode));
            _Mode = Mode::ParkingMode;
        } else {
            _Mode = Mode(stored);
        }
    }
    // Must follow both choices above: it branches on _Mode and passes the bus at vehicleNo to the
    // level set.
    CurrentMode();
    Playerprefz::SetTimeScale();
}

// Free mode has no level, so it sets no fuel rate and its event carries no number. Under TestMode
// the scene's own _Mode is not checked, and a value outside the three cases opens nothing.
void GamePlayManager::CurrentMode() {
    switch (_Mode) {
        case Mode::ParkingMode:
            OpenParkingLevel();
            reportLevelMode(fuelConsumptionRateParking, "Parking Mode");
            break;
        case Mode::FreeMode:
            OpenFreeMode();
            EngineAnalytics::CustomEvent("Free Mode");
            break;
        case Mode::pickNdrop:
            OpenPickNDrop();
            reportLevelMode(fuelConsumptionRatePickDrop, "Pick&Drop Mode");
            break;
        default: break;
    }
}

void GamePlayManager::reportLevelMode(const std::vector<float>& fuelRates, const std::string& event) {
    // Read after the mode opened: the level set has put a broken stored level right by now.
    const int level = Playerprefz::getCurrentLevel();
    if (level >= 0 && level < int(fuelRates.size())) VehicleLink::setFuelConsumptionRate(fuelRates[size_t(level)]);
    else logf("No {} fuel rate for level {}; the bus keeps its own", event, level);
    // The level counts from 0 here: stored level 3 uses fuelRates[3] and sends "Parking Mode3",
    // while the mission panel shows that level as number 4. The event goes out even when no rate
    // was found.
    EngineAnalytics::CustomEvent(event + std::to_string(level));
}

// ParkingMode here is the scene object held by this class, not the enum value Mode::ParkingMode;
// the same goes for FreeMode below.
void GamePlayManager::OpenParkingLevel() { openLevelSet(ParkingMode); }

void GamePlayManager::OpenPickNDrop() { openLevelSet(Pick_DropMode); }

void GamePlayManager::openLevelSet(SceneObject* modeRoot) {
    // Activating the root brings its level set to life, which makes itself the level-set instance.
    setActive(modeRoot, true);
    // The bus is handed over before Initial() so the level set already has it when it begins. If
    // vehicleNo is out of range, CurrentVehicle keeps what it had and Initial() still runs.
    if (LevelManager* levels = LevelManager::Instance) {
        if (vehicleNo >= 0 && vehicleNo < int(AllVehicles.size()))
            levels->CurrentVehicle = AllVehicles[size_t(vehicleNo)];
        levels->Initial();
    }
}

void GamePlayManager::OpenFreeMode() {
    log("Free Mode");
    setActive(FreeMode, true);
    // Without levels there is no target to point at, so the indicator is hidden and the arrow is
    // told not to use a target direction.
    setActive(DirectionIndecate, false);
    if (BusArrow::instance) BusArrow::instance->dontuseTargetDirection = true;
}

// ---- before the first frame

void GamePlayManager::Start() {
    Application::sleepTimeout = Application::kSleepNeverTimeout;
    // The listener stays at full volume; the switches below work on the separate sources instead.
    AudioListener::setVolume(1);
    // A stored value that matches neither case leaves the scene's volumes and markers as authored
    // and writes nothing. The effects and steering switches below follow the same rule.
    switch (prefs().GetInt(Playerprefz::SET_Music)) {
        case Playerprefz::VAL_MusicOn: SoundOn(); break;
        case Playerprefz::VAL_MusicOff: SoundOff(); break;
        default: break;
    }
    switch (prefs().GetInt(Playerprefz::SET_Sfx)) {
        case Playerprefz::VAL_SfxOn: SfxOn(); break;
        case Playerprefz::VAL_SfxOff: SfxOff(); break;
        default: break;
    }
    switch (prefs().GetInt(Playerprefz::SET_Steering)) {
        case Playerprefz::VAL_SteeringWheel: SteeringFun(); break;
        case Playerprefz::VAL_SteeringButtons: ArrowFun(); break;
        default: break;
    }
    // The preference is a percentage and the vehicle takes a factor: 100 becomes 1.0 and 50
    // becomes 0.5.
    VehicleLink::setSteeringSensitivity(float(Playerprefz::getSteeringSensitivity()) / 100.0f);
    GameStart();
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_PlayBG_music(_AudioManagerF::BGscreen::Gameplay);
}

// ---- sound settings

void GamePlayManager::SoundOn() {
    setMusicVolume(BgSound, 1);
    mark(SoundOnButton, true);
    mark(SoundOffButton, false);
    prefs().SetInt(Playerprefz::SET_Music, Playerprefz::VAL_MusicOn);
}

void GamePlayManager::SoundOff() {
    setMusicVolume(BgSound, 0);
    mark(SoundOffButton, true);
    mark(SoundOnButton, false);
    prefs().SetInt(Playerprefz::SET_Music, Playerprefz::VAL_MusicOff);
}

void GamePlayManager::SfxOn() {
    // Covers the scene's own effect sources; the bus's engine and second-pack sounds are set
    // separately below.
    setSfxVolume(1);
    prefs().SetInt(Playerprefz::SET_Sfx, Playerprefz::VAL_SfxOn);
    // Back on, the engine sound ranges become 1, not the bus's own settings.
    VehicleLink::setEngineSoundAll(1);
    if (Component* pack = VehicleLink::secondPackController()) SetUpVehicleSFXSettings(pack, 1, 1, 1, 1, 1, 1);
}

void GamePlayManager::SfxOff() {
    setSfxVolume(0);
    prefs().SetInt(Playerprefz::SET_Sfx, Playerprefz::VAL_SfxOff);
    VehicleLink::setEngineSoundAll(0);
    // A bus without a second-pack controller needs nothing more than the engine call above.
    if (Component* pack = VehicleLink::secondPackController()) SetUpVehicleSFXSettings(pack, 0, 0, 0, 0, 0, 0);
}

// Changes volumes without stopping or disabling the sources, so an effect played while switched
// off still runs, silently. The two markers test opposite conditions on v, so one of the pair is
// shown: 1 marks the on button, 0 the off button.
void GamePlayManager::setSfxVolume(float v) {
    setVolume(Cheers, v);
    setVolume(Collect, v);
    mark(SfxOnButton, v > 0);
    mark(SfxOffButton, v <= 0);
    for (SceneObject* clip : Audio_Clip) setVolume(clip, v);
    setVolume(LoadSound, v);
}

void GamePlayManager::SetUpVehicleSFXSettings(Component* controller, float crashVolume, float IdleEngineVolume,
                                              float hornVolume, float nitroVolume, float closeDoorVolume,
                                              float openDoorVolume) {
    VehicleLink::setSecondPackVolumes(controller, crashVolume, IdleEngineVolume, hornVolume, nitroVolume,
                                      closeDoorVolume, openDoorVolume);
}

// ---- control scheme

void GamePlayManager::SteeringFun() {
    mark(SteeringButton, true);
    mark(ArrowButton, false);
    VehicleLink::setSteeringWheelControls(true);
    if (ParkingUI* ui = ParkingUI::Instance) {
        // The wheel uses picture 0, so one picture is enough here; ArrowFun uses picture 1 and
        // needs two.
        if (ui->ControlBtn && !ui->ImgControl.empty())
            if (auto* img = ui->ControlBtn->GetComponent<Image>()) img->sprite = ui->ImgControl[0];
        // Set even when the picture could not be changed, so the UI's counter matches the scheme
        // in use: 1 for the wheel, 0 for the buttons.
        ui->countNumber = 1;
    }
    prefs().SetInt(Playerprefz::SET_Steering, Playerprefz::VAL_SteeringWheel);
}

void GamePlayManager::SetSteeringSensitivity(int percent) {
    Playerprefz::setSteeringSensitivity(percent);
    // Reads the value back instead of using percent, so the limited one is applied: 200 is kept as
    // 150 and gives 1.5.
    VehicleLink::setSteeringSensitivity(float(Playerprefz::getSteeringSensitivity()) / 100.0f);
}

void GamePlayManager::ArrowFun() {
    mark(ArrowButton, true);
    mark(SteeringButton, false);
    VehicleLink::setSteeringWheelControls(false);
    if (ParkingUI* ui = ParkingUI::Instance) {
        if (ui->ControlBtn && ui->ImgControl.size() > 1)
            if (auto* img = ui->ControlBtn->GetComponent<Image>()) img->sprite = ui->ImgControl[1];
        ui->countNumber = 0;
    }
    prefs().SetInt(Playerprefz::SET_Steering, Playerprefz::VAL_SteeringButtons);
}

// ---- tutorial

void GamePlayManager::GameStart() {
    // Read before the key is written below, otherwise no run would count as the first.
    const bool firstRun = !prefs().HasKey("First_Time");
    // Happens on each run, not just the first; the first-run test guards the instruction panel
    // alone.
    for (SceneObject* step : TutorialObject) VehicleLink::enableOnScreenControl(step);
    if (firstRun) {
        // The presence of the key is what counts, not its text. It is written even if the scene
        // has no instruction panel, so the first run is used up either way.
        prefs().SetString("First_Time", "Yes");
        if (InstractionPanel) {
            if (auto* button = InstractionPanel->GetComponent<Button>()) button->setEnabled(true);
            if (auto* anim = InstractionPanel->GetComponent<Animator>()) anim->setEnabled(true);
        }
    }
}

void GamePlayManager::TutorialStep() {
    if (prefs().HasKey("Tutorial")) return;
    // A count past the last control enables none, but the hand animation below is still switched
    // on.
    if (count >= 0 && count < int(TutorialObject.size()))
        VehicleLink::enableOnScreenControl(TutorialObject[size_t(count)]);
    if (Animation_Handler)
        if (auto* anim = Animation_Handler->GetComponent<Animator>()) anim->setEnabled(true);
}

// ---- the vehicle's own sounds

void GamePlayManager::Delayoff() { setVehicleSounds(false); }

void GamePlayManager::Delayon() { setVehicleSounds(true); }

// Switches the container object and leaves source volumes alone, so the effects setting survives
// an off and on. The bus is looked up at each call rather than taken from vehicleNo.
void GamePlayManager::setVehicleSounds(bool on) {
    SceneObject* bus = VehicleLink::activePlayerVehicle();
    if (!bus) return;
    // The bus in use's own container: the town's other vehicles have ones of the same name.
    if (SceneObject* sounds = bus->findChild(kVehicleAudioContainer)) sounds->SetActive(on);
}

// Content rules and scene data reach members by these registered names, so a renamed field or
// operation must be renamed there too.
TB_REGISTER_TYPE(GamePlayManager) {
    TB_FIELD(vehicleNo);
    TB_FIELD(Testvehicle);
    TB_FIELD(AllVehicles);
    TB_FIELD(_Mode);
    TB_FIELD(ParkingMode);
    TB_FIELD(FreeMode);
    TB_FIELD(Pick_DropMode);
    TB_FIELD(TestMode);
    TB_FIELD(TutorialObject);
    TB_FIELD(Animation_Handler);
    TB_FIELD(InstractionPanel);
    TB_FIELD(count);
    TB_FIELD(BgSound);
    TB_FIELD(Cheers);
    TB_FIELD(Collect);
    TB_FIELD(fuelConsumptionRateParking);
    TB_FIELD(fuelConsumptionRatePickDrop);
    TB_FIELD(SoundOnButton);
    TB_FIELD(SoundOffButton);
    TB_FIELD(SfxOnButton);
    TB_FIELD(SfxOffButton);
    TB_FIELD(ArrowButton);
    TB_FIELD(SteeringButton);
    TB_FIELD(Audio_Clip);
    TB_FIELD(LoadSound);
    TB_FIELD(DirectionIndecate);
    TB_OP(CurrentMode);
    TB_OP(SoundOn);
    TB_OP(SoundOff);
    TB_OP(SfxOn);
    TB_OP(SfxOff);
    TB_OP(SteeringFun);
    TB_OP(ArrowFun);
    TB_OP(SetSteeringSensitivity);
    TB_OP(GameStart);
    TB_OP(OpenParkingLevel);
    TB_OP(OpenFreeMode);
    TB_OP(OpenPickNDrop);
    TB_OP(Delayoff);
    TB_OP(Delayon);
    TB_OP(TutorialStep);
}
