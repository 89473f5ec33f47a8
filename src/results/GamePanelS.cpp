#include "results/GamePanelS.hpp"

#include "gameplay/BusTrigger.hpp"
#include "gameplay/Mode.hpp"
#include "gameplay/ParkingUI.hpp"
#include "gameplay/busDoors.hpp"
#include "menus/LoadingGame.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Time.hpp"
#include "platform/device/Application.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "results/AdsControllerLink.hpp"
#include "results/InterstitialThenPanel.hpp"

#include <cmath>

using namespace tb;

TB_REGISTER_TYPE(GamePanelS) {
    TB_FIELD(IMG_Star);
    TB_FIELD(_FillStar);
    TB_FIELD(TXT_Time);
    TB_FIELD(TXT_Total);
    TB_FIELD(RateUsDialoug);
    TB_FIELD(gameloding);
    TB_FIELD(_CurrentLevelTotal);
    TB_FIELD(_ischeck);

    TB_OP(startStarAnim);
    TB_OP(StartTimeCounting);
    TB_OP(StartTotalCounting);
    TB_OP(NEXT_BTN_panel);
    TB_OP(RESTART_BTN_panel);
    TB_OP(HOME_BTN_panel);
    TB_OP(RESUME_BTN_panel);
    TB_OP(OnAdsVideo);
    TB_OP(Open_Url);
    TB_OP(Delay);
}

namespace {

constexpr float kCountStep = 0.01f;  // seconds per step of the reward count-up

PrefStore& prefs() { return PrefStore::current(); }

// The level switches below must leave the store holding a level the driving scene can start.
int keptInLevels(int level) {
    const int last = Playerprefz::kLevelsPerMode - 1;
    const int kept = level < 0 ? 0 : (level > last ? last : level);
    if (kept != level) logf("Current level {} is not a level; {} is stored instead", level, kept);
    return kept;
}

}  // namespace

void GamePanelS::OnEnable() {
    bonusPaid_ = false;
    const float t = ParkingUI::Instance ? ParkingUI::Instance->count : 0.0f;
    const int m = int(std::floor(t / 60.0f));
    const int s = int(std::floor(t - 60.0f * float(m)));
    const std::string timeText = fmtx::minutesSeconds(m, s);

    Invoke("Delay", 2.0f);
    if (TXT_Time) TXT_Time->SetText(timeText);

    // Only the panel a level's completion opens keeps a record: the pause panel carries this
    // component too, and a paused run has earned neither a time nor the level's progress.
    if (!showsCompletion()) return;
    const int mode = Playerprefz::getCurrentMode();
    if (mode == int(Mode::ParkingMode)) {
        // Written before the completion callback opens the next level, so only the newest
        // unlocked level gets its time recorded.
        if (Playerprefz::getCurrentLevel() >= Playerprefz::getUnlockedLevel(0)) {
            const int n = prefs().GetInt(Playerprefz::LVL_Current);
            const std::string key = "Level" + std::to_string(n) + "Time";
            prefs().SetInt("TimeLevel", n);
            prefs().SetString(key, timeText);
            log(key);
        }
        prefs().SetString("_Parking_", "Yes");
    } else if (mode == int(Mode::pickNdrop)) {
        log("Onenable");
        const bool advanced = !ParkingUI::Instance || !ParkingUI::Instance->pusecheck;
        if (advanced) Playerprefz::setCurrentLevel(Playerprefz::getCurrentLevel() + 1);
        _ischeck = true;
        // The doors have already opened the next level, and the level was just advanced, so the
        // level played is the one below the current one.
        if (advanced && Playerprefz::getCurrentLevel() >= Playerprefz::getUnlockedLevel(2)) {
            log("Onenable2");
            const int n = prefs().GetInt(Playerprefz::LVL_Current) - 1;
            const std::string key = "Level2" + std::to_string(n) + "Time2";
            prefs().SetInt("TimeLevel2", n);
            prefs().SetString(key, timeText);
            log(key);
        }
        prefs().SetString("_Modedrop_", "Yes");
    }
}

bool GamePanelS::showsCompletion() const {
    const ParkingUI* hud = ParkingUI::Instance;
    return hud && hud->GameCompletePanel == object();
}

void GamePanelS::OnLevel_Over(int MissionReward, int /*HeadShotRewad*/, bool /*use_ShowStar*/, callback StartAds,
                              int Starwin) {
    StartCoroutine(StartCountingAnimation(MissionReward, Starwin, std::move(StartAds)));
}

void GamePanelS::OnLevel_Over(int MissionReward, int HeadShotRewad, callback StartAds) {
    OnLevel_Over(MissionReward, HeadShotRewad, true, std::move(StartAds), 0);
}

Routine GamePanelS::StartCountingAnimation(int MissionReward, int Starwin, callback StartAds) {
    startStarAnim(Starwin);
    StartTimeCounting(MissionReward);
    // The total already holds the mission reward, so this pays it.
    StartTotalCounting(_CurrentLevelTotal);
    co_await WaitForSecondsRealtime{0.2f};
    if (StartAds) StartAds();
    Scene* active = object()->engine().activeScene();
    if (active && active->name == Playerprefz::SCN_RewardScene) {
        if (SceneObject* parent = object()->parent()) parent->SetActive(false);
    }
}

void GamePanelS::startStarAnim(int s) { StartCoroutine(StartFilling(s)); }

Routine GamePanelS::StartFilling(int totalStar) {
    // Real time: the stars fill although the game may be standing still.
    for (int i = 0; i < totalStar; ++i) {
        co_await WaitForSecondsRealtime{0.3f};
        if (size_t(i) < IMG_Star.size() && IMG_Star[size_t(i)]) IMG_Star[size_t(i)]->SetSprite(_FillStar);
        if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->starSoundReady();
    }
    co_await WaitForSecondsRealtime{1.2f};
    const int level = Playerprefz::getCurrentLevel();
    if (level == 3 || level == Playerprefz::kLevelsPerMode - 1) setActive(RateUsDialoug, true);
}

void GamePanelS::StartTimeCounting(int Missionreward) {
    StartCoroutine(AnimateText(TXT_Total, Missionreward, kCountStep));
    _CurrentLevelTotal += Missionreward;
}

void GamePanelS::StartTotalCounting(int TotalReward) {
    StartCoroutine(AnimateText(TXT_Total, TotalReward, kCountStep));
    Playerprefz::AddinTotalCash(TotalReward);
}

Routine GamePanelS::AnimateText(Text* TexttoAnimate, int Value, float Animspeed) {
    // Runs quickly through small numbers, then jumps to the value.
    const int steps = Value < 500 ? 16 : Value / 60;
    for (int i = 0; i < steps; ++i) {
        co_await WaitForSecondsRealtime{Animspeed};
        if (TexttoAnimate) TexttoAnimate->SetText(fmtx::groupedInt(i));
    }
    if (TexttoAnimate) TexttoAnimate->SetText(fmtx::groupedInt(Value));
}

void GamePanelS::NEXT_BTN_panel() {
    if (leaving()) return;
    Playerprefz::NextLevel = true;
    AudioListener::setVolume(0);
    int level = Playerprefz::getCurrentLevel();
    if (!_ischeck) level += 1;
    const std::string target =
        level < Playerprefz::kLevelsPerMode ? Playerprefz::SCN_Gameplay1 : Playerprefz::SCN_MainMenu;
    // After the last level the menu opens and the stored level stays the last one.
    const int kept = keptInLevels(level);
    if (!_ischeck || kept != level) Playerprefz::setCurrentLevel(kept);
    loadThrough(target);
}

void GamePanelS::RESTART_BTN_panel() {
    if (leaving()) return;
    Playerprefz::PassengerPicked = false;
    AudioListener::setVolume(0);
    auto* trigger = object()->engine().findObjectOfType<BusTrigger>();
    const bool dropped = busDoors::instance && busDoors::instance->_ischeck;
    // The completed pick-and-drop level was already advanced: step back to replay it.
    if (trigger && trigger->_Complete && dropped)
        Playerprefz::setCurrentLevel(keptInLevels(Playerprefz::getCurrentLevel() - 1));
    Time::setTimeScale(Playerprefz::CurrentTimeScale);
    Scene* active = object()->engine().activeScene();
    loadThrough(active ? active->name : Playerprefz::SCN_Gameplay1);
}

void GamePanelS::HOME_BTN_panel() {
    if (leaving()) return;
    // The loading object waits in game time, so a panel opened while paused must restore it.
    Time::setTimeScale(Playerprefz::CurrentTimeScale);
    AudioListener::setVolume(0);
    // A finished last pick-and-drop level was advanced past the end on showing the panel.
    const int level = Playerprefz::getCurrentLevel();
    const int kept = keptInLevels(level);
    if (kept != level) Playerprefz::setCurrentLevel(kept);
    loadThrough(Playerprefz::SCN_MainMenu);
}

void GamePanelS::RESUME_BTN_panel() {
    object()->SetActive(false);
    if (ParkingUI::Instance) setActive(ParkingUI::Instance->GameplayUI, true);
    AudioListener::setVolume(ParkingUI::kDrivingVolume);
    Time::setTimeScale(Playerprefz::CurrentTimeScale);
}

bool GamePanelS::leaving() const {
    // The loader counts down for 4 s while the panel is still up; a second tap (or another of
    // these buttons) must not advance or step back the level again.
    return gameloding && gameloding->activeSelf();
}

void GamePanelS::loadThrough(const std::string& sceneName) {
    if (!gameloding) {
        logf("{}: no loading object to load {}", object()->name, sceneName);
        return;
    }
    if (auto* loader = gameloding->GetComponent<LoadingGame>()) loader->sceneName = sceneName;
    gameloding->SetActive(true);
}

void GamePanelS::OnAdsVideo() {
    AdsControllerLink* ads = AdsControllerLink::Instance;
    if (!ads || !ads->SecondaryRewardedHandler()) return;
    if (DeviceInfo::systemMemorySize() <= 2048 || ads->getSDKInt() == 27) return;
    // A second video on the same panel earns nothing more: the bonus doubles this level's reward.
    if (bonusPaid_) {
        log("The rewarded bonus of this level is already paid");
        return;
    }
    bonusPaid_ = true;
    Playerprefz::AddinTotalCash(100);
    if (TXT_Total) TXT_Total->SetText("");
    // The panel shows the doubled level reward.
    StartCoroutine(AnimateText(TXT_Total, 200, kCountStep));
}

void GamePanelS::Open_Url(std::string Urll) { Application::OpenURL(Urll); }

void GamePanelS::Delay() {
    ParkingUI* hud = ParkingUI::Instance;
    if (hud && hud->isPause) {
        hud->isPause = false;
        return;
    }
    AudioListener::setVolume(0);
}

Routine GamePanelS::ShowInterstitalAds(SceneObject* _panel) { return interstitialThenPanel(_panel, AdWaitClock::Game); }

Routine GamePanelS::CompleteAdsInters(SceneObject* _panel) { return interstitialThenPanel(_panel, AdWaitClock::Real); }

Routine GamePanelS::ShowAds() {
    co_await WaitForSecondsRealtime{1};
    if (AdsControllerLink* ads = AdsControllerLink::Instance) ads->ShowInterstitial2();
}
