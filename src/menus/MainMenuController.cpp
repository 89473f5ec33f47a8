/*
 * Runs the menu by switching panels and rebinding two shared buttons as the player moves from home
 * to mode to level. Start settles the privacy state and the saved sound switches. ModeSelection
 * marks a mode button and hands its mode to OnModeSelectionClick, which rebuilds the level list;
 * LevelSelection then arms the forward button with onLevelClicked, which starts the load behind
 * the ad lead-in. The chosen mode and level are stored through Playerprefz. The last mode button,
 * the last level image and that image's former sprite are kept between clicks so that the next
 * click can undo them.
 */
#include "menus/MainMenuController.hpp"

#include "gameplay/TimeDisplay.hpp"
#include "menus/AdManagerLink.hpp"
#include "menus/CamRoate.hpp"
#include "menus/LoadingGame.hpp"
#include "menus/LoadingScreen.hpp"
#include "menus/Mode_Level.hpp"
#include "persistence/Playerprefz.hpp"
#include "persistence/_AudioManagerF.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Random.hpp"
#include "platform/device/Application.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

using namespace tb;

TB_REGISTER_TYPE(MainMenuController) {
    TB_FIELD(panel_MainMenu);
    TB_FIELD(panel_Setting);
    TB_FIELD(panel_exitGame);
    TB_FIELD(panel_LevelSelection);
    TB_FIELD(panel_RateUs);
    TB_FIELD(panel_Level_Mode);
    TB_FIELD(panel_Gdpr);
    TB_FIELD(sprt_setting);
    TB_FIELD(sprt_home);
    TB_FIELD(Txt_Cashbar);
    TB_FIELD(BTN_Next);
    TB_FIELD(BTN_backHome);
    TB_FIELD(LoadingScreen);
    TB_FIELD(cam);
    TB_FIELD(BottomBar);
    TB_FIELD(SoundOnButton);
    TB_FIELD(SoundOffButton);
    TB_FIELD(SfxOnButton);
    TB_FIELD(SfxOffButton);
    TB_FIELD(Audio_Clip);
    TB_FIELD(LoadingSound);
    TB_FIELD(panel_CommingSoon);
    TB_FIELD(panel_FreeMode);
    TB_FIELD(panel_randomLevel);
    TB_FIELD(ModeImg);
    TB_FIELD(sprt_Lockedlvl);
    TB_FIELD(sprt_Playedlvl);
    TB_FIELD(sprt_unlockedlvl);
    TB_FIELD(sprt_selectedlvlComplete);
    TB_FIELD(sprt_selectedlvlUnlocked);
    TB_FIELD(sprt_Mode_Selected);
    TB_FIELD(sprt_Mode_UnSelected);
    TB_FIELD(AllLevels);
    TB_FIELD(Hand);
    TB_FIELD(LevelHand);
    TB_FIELD(modeBtns);
    TB_FIELD(loadinggame);
    TB_FIELD(_lastButtonClicked);
    TB_FIELD(Textcolor);
    TB_FIELD(Oldbtnimg);
    TB_FIELD(oldsprt);

    TB_OP(Accept);
    TB_OP(PlayBtn);
    TB_OP(BacktoHome);
    TB_OP(SettingBtn);
    TB_OP(Setting_Off);
    TB_OP(RateUsBtn);
    TB_OP(ExitBtn);
    TB_OP(Exit_YesBtn);
    TB_OP(Exit_NoBtn);
    TB_OP(Open_URL);
    TB_OP(SoundOn);
    TB_OP(SoundOff);
    TB_OP(SfxOn);
    TB_OP(SfxOff);
    TB_OP(ModeSelection);
    TB_OP(ModeUnselect);
    TB_OP(OnModeSelectionClick);
    TB_OP(onLevelClicked);
    TB_OP(BackMode_fun);
    TB_OP(AddListenersToModeBtns);
    TB_OP(NextCar);
    TB_OP(PreviousCar);
    // The operation's name leads to the plain starter, not to the coroutine method of the same
    // name, so a call from the scene goes through StartCoroutine.
    TB_OP_AS("ShowInterstitalAds", StartShowInterstitalAds);
}

namespace {

PrefStore& prefs() { return PrefStore::current(); }

// Gives null both for a null object and for a missing child, so lookups can be chained without a
// test at each step. Indices count from 0.
SceneObject* childOf(SceneObject* o, size_t i) {
    if (!o) return nullptr;
    Transform* c = o->transform().child(i);
    return c ? c->object() : nullptr;
}

void setChildActive(SceneObject* o, size_t i, bool on) { setActive(childOf(o, i), on); }

template <class T>
T* componentOf(SceneObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}

// An object without an AudioSource is skipped. The overload below takes the source itself.
void setVolume(SceneObject* o, float volume) {
    if (auto* src = componentOf<AudioSource>(o)) src->volume = volume;
}

void setVolume(AudioSource* src, float volume) {
    if (src) src->volume = volume;
}

// The mode button a selection animator belongs to is the animator's own object.
SceneObject* buttonOf(Animator* anim) { return anim ? anim->object() : nullptr; }

void colourLabel(SceneObject* button, const Color& c) {
    if (auto* label = componentOf<Text>(childOf(button, 0))) label->color = c;
}

void setImage(SceneObject* o, const std::string& sprite) {
    if (auto* img = componentOf<Image>(o)) img->SetSprite(sprite);
}

// The level-button runtime actions share this key so that a rebuild removes exactly them.
constexpr const char* kScreenActions = "menu";

}  // namespace

void MainMenuController::Awake() { EngineAnalytics::CustomEvent("MainMenu"); }

void MainMenuController::Start() {
    Application::sleepTimeout = Application::kSleepNeverTimeout;
    AudioListener::setVolume(kMenuVolume);
    // The leading :: is needed: inside this class the plain name LoadingScreen means the panel
    // field, not the component type. That component is kept across loads, so its panel may still
    // be showing when the menu starts and is closed here.
    if (::LoadingScreen::instance) ::LoadingScreen::instance->OnLoadingComplete(false);

    // Menu-entry counter: 2, 3, then the key goes, and the count starts again.
    const int entered = prefs().GetInt("EnteredGame", 1);
    if (entered >= 3) prefs().DeleteKey("EnteredGame");
    else prefs().SetInt("EnteredGame", entered + 1);

    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_PlayBG_music(_AudioManagerF::BGscreen::MainMenu);

    // Three states: no key yet stores 0 and shows the notice; 1, written by Accept, opens the home
    // screen; another value changes no panel. The home actions are bound only in the accepted
    // state, so after a first start the two shared buttons get theirs from Accept.
    if (!prefs().HasKey("privacy")) {
        prefs().SetInt("privacy", 0);
        setActive(panel_Gdpr, true);
        setActive(panel_MainMenu, false);
    } else if (prefs().GetInt("privacy") == 1) {
        setActive(panel_LevelSelection, false);
        setActive(panel_MainMenu, true);
        addHomeActions();
    }
    // Shown before and not accepted: the panels stay as the scene has them.

    Application::targetFrameRate = 60;

    // Replaying the stored choice through the switch methods sets volume and button marks
    // together, and writes the same value back. A value that is neither on nor off leaves both as
    // the scene has them.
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
    log(std::to_string(Playerprefz::getUnlockedLevel(2)) + "Level2");
    menu_ads::showBanner();
}

void MainMenuController::Update() {
    if (!Txt_Cashbar) return;
    // The grouped format prints nothing for zero; the bar shows "0" instead.
    const int cash = Playerprefz::getTotalCash();
    Txt_Cashbar->SetText(cash != 0 ? fmtx::groupedInt(cash) : "0");
}

// ---- home screen

void MainMenuController::addHomeActions() {
    // Start, Accept and BacktoHome all come through here, and the mode screen leaves its own
    // actions on these buttons. Clearing first keeps one press from running an old action next to
    // the new one.
    if (BTN_Next) {
        BTN_Next->clearActions();
        BTN_Next->addAction([this] { PlayBtn(); }, kScreenActions);
    }
    if (BTN_backHome) {
        BTN_backHome->clearActions();
        BTN_backHome->addAction([this] { SettingBtn(); }, kScreenActions);
    }
}

void MainMenuController::setBackIcon(const std::string& sprite) {
    if (BTN_backHome) setImage(childOf(BTN_backHome->object(), 1), sprite);
}

void MainMenuController::Accept() {
    EngineAnalytics::CustomEvent("PrivacyAccepted");
    prefs().SetInt("privacy", 1);
    setActive(panel_Gdpr, false);
    setActive(panel_LevelSelection, false);
    setActive(panel_MainMenu, true);
    addHomeActions();
}

// Turns the back button from "open settings" into "go home" and leaves the forward button without
// a runtime action. It gets one again when a level is picked, or at once in the free and random
// modes, so a level cannot be started from here before a choice is made.
void MainMenuController::PlayBtn() {
    EngineAnalytics::CustomEvent("PlayButton");
    if (cam) cam->setEnabled(false);
    setActive(panel_MainMenu, false);
    setActive(LoadingScreen, false);
    setActive(panel_Level_Mode, true);
    setBackIcon(sprt_home);
    if (BTN_backHome) BTN_backHome->clearActions();
    if (BTN_Next) BTN_Next->clearActions();
    if (BTN_backHome) BTN_backHome->addAction([this] { BacktoHome(); }, kScreenActions);
}

// Undoes PlayBtn: camera and home panel come back, the mode screen goes, and addHomeActions
// replaces the "go home" action with "open settings". The icon has to change with the action,
// since both screens share the one button.
void MainMenuController::BacktoHome() {
    if (cam) cam->setEnabled(true);
    setActive(panel_MainMenu, true);
    setChildActive(BottomBar, 0, true);
    setActive(panel_Level_Mode, false);
    if (auto* anim = componentOf<Animator>(BottomBar)) anim->setEnabled(false);
    setBackIcon(sprt_setting);
    addHomeActions();
}

void MainMenuController::SettingBtn() {
    setActive(panel_Setting, true);
    setActive(BottomBar, false);
}

void MainMenuController::Setting_Off() {
    setActive(BottomBar, true);
    setActive(panel_Setting, false);
}

void MainMenuController::RateUsBtn() { setActive(panel_RateUs, true); }

void MainMenuController::ExitBtn() { setActive(panel_exitGame, true); }

void MainMenuController::Exit_YesBtn() { Application::Quit(); }

void MainMenuController::Exit_NoBtn() { setActive(panel_exitGame, false); }

// Only http and https links open, and never through a shell (Application::OpenURL refuses the rest).
void MainMenuController::Open_URL(std::string URL) { Application::OpenURL(URL); }

// ---- music and effect switches

void MainMenuController::setMusicVolume(float volume) {
    // Without an audio manager no volume changes, yet SoundOn and SoundOff still move the marks
    // and store the choice, which Start applies the next time the menu opens.
    if (auto* audio = object()->engine().findObjectOfType<_AudioManagerF>()) setVolume(audio->AudSrc_BGmusic, volume);
}

void MainMenuController::setEffectsVolume(float volume) {
    if (auto* audio = object()->engine().findObjectOfType<_AudioManagerF>()) {
        setVolume(audio->AudSrc_BTNClick, volume);
        setVolume(audio->AudSrc_Extrasound, volume);
    }
}

void MainMenuController::SoundOn() {
    setMusicVolume(1);
    // Child 1 of each button is its "active" mark. The pair is switched in opposite directions so
    // that exactly one of the two shows.
    setChildActive(SoundOnButton, 1, true);
    setChildActive(SoundOffButton, 1, false);
    prefs().SetInt(Playerprefz::SET_Music, Playerprefz::VAL_MusicOn);
}

void MainMenuController::SoundOff() {
    setMusicVolume(0);
    setChildActive(SoundOnButton, 1, false);
    setChildActive(SoundOffButton, 1, true);
    prefs().SetInt(Playerprefz::SET_Music, Playerprefz::VAL_MusicOff);
}

void MainMenuController::SfxOn() {
    setEffectsVolume(1);
    setChildActive(SfxOnButton, 1, true);
    setChildActive(SfxOffButton, 1, false);
    // Covers the first three effect players and copes with a shorter list; entries past the third
    // keep their volume. SfxOff uses the same bounds, so whatever it mutes is restored here.
    for (size_t i = 0; i < 3 && i < Audio_Clip.size(); ++i) setVolume(Audio_Clip[i], 1);
    setVolume(LoadingSound, 1);
    prefs().SetInt(Playerprefz::SET_Sfx, Playerprefz::VAL_SfxOn);
}

void MainMenuController::SfxOff() {
    setEffectsVolume(0);
    setChildActive(SfxOnButton, 1, false);
    setChildActive(SfxOffButton, 1, true);
    for (size_t i = 0; i < 3 && i < Audio_Clip.size(); ++i) setVolume(Audio_Clip[i], 0);
    setVolume(LoadingSound, 0);
    prefs().SetInt(Playerprefz::SET_Sfx, Playerprefz::VAL_SfxOff);
}

// ---- mode screen

void MainMenuController::ModeUnselect() {
    // Nothing has been selected before the first click. Afterwards this puts the previous button
    // back: animation, sprite, its two markers and a white label.
    if (!_lastButtonClicked) return;
    SceneObject* button = buttonOf(_lastButtonClicked);
    _lastButtonClicked->Play("unselected");
    setImage(button, sprt_Mode_UnSelected);
    setChildActive(button, 1, true);
    setChildActive(button, 2, false);
    colourLabel(button, Color::white());
}

void MainMenuController::ModeSelection(Animator* anim) {
    // Must run before _lastButtonClicked is overwritten, because it works on the old button.
    // Clicking the same mode twice unselects and then selects it again, so it ends up selected.
    ModeUnselect();
    setActive(Hand, false);
    _lastButtonClicked = anim;
    SceneObject* button = buttonOf(anim);
    if (anim) anim->Play("selected");
    setImage(button, sprt_Mode_Selected);
    setChildActive(button, 1, false);
    setChildActive(panel_Level_Mode, 0, false);
    setChildActive(panel_Level_Mode, 2, true);
    // Fades the image to 55/255, about 0.22 alpha, while the level area is open; BackMode_fun
    // makes it opaque again.
    if (ModeImg) ModeImg->color = Color(1, 1, 1, 55.0f / 255.0f);
    setChildActive(button, 2, true);
    colourLabel(button, Textcolor);
    // The mode comes from the button's own Mode_Level, not from its place in modeBtns. A button
    // without that component still looks selected, but the level list is not rebuilt.
    if (auto* mode = componentOf<Mode_Level>(button)) OnModeSelectionClick(int(mode->currentMode));
    setChildActive(BottomBar, 1, false);
    setChildActive(BottomBar, 2, true);
    // The level hint shows only while the "Hand" key has not been stored; picking a level or going
    // back hides it.
    setActive(LevelHand, !prefs().HasKey("Hand"));
}

// Returns each level button to an unplayed look: zero time on the label in child 1 and its
// animator stopped.
void MainMenuController::resetLevelTimes() {
    for (SceneObject* level : AllLevels) {
        if (auto* label = componentOf<Text>(childOf(level, 1))) label->SetText("00:00:00");
        if (auto* anim = componentOf<Animator>(level)) anim->setEnabled(false);
    }
}

void MainMenuController::OnModeSelectionClick(int mode) {
    // Dropping the forward action first matters for the coming-soon modes 4 to 6 and for modes
    // with a level list: without it, a choice made under the previous mode could still be started.
    if (BTN_Next) BTN_Next->clearActions();
    // Locks each button and removes its action before the open ones are set up again. Otherwise a
    // level open in the last mode would stay clickable here, and repeated visits would stack
    // actions.
    for (SceneObject* level : AllLevels) {
        setImage(level, sprt_Lockedlvl);
        if (auto* b = componentOf<Button>(level)) b->clearActions();
    }
    Playerprefz::setCurrentMode(mode);
    setActive(panel_LevelSelection, true);
    setActive(panel_CommingSoon, false);

    const int levels = int(AllLevels.size());
    // This count indexes AllLevels without a further check, so it must stay within the size passed
    // in. With 4 open levels, buttons 0 to 3 get the played sprite and a click action; the rest
    // stay locked and have none.
    const int open = Playerprefz::getTotalUnlockedLevel(mode, levels);
    for (int i = 0; i < open; ++i) {
        SceneObject* level = AllLevels[size_t(i)];
        setImage(level, sprt_Playedlvl);
        auto* img = componentOf<Image>(level);
        if (auto* b = componentOf<Button>(level))
            b->addAction([this, img, i, mode] { LevelSelection(img, i, mode); }, kScreenActions);
    }

    if (mode == 1) {  // free mode: no levels, one start action
        setActive(panel_LevelSelection, false);
        setActive(panel_FreeMode, true);
        setChildActive(BottomBar, 0, true);
        Playerprefz::setCurrentLevel(0);
        if (BTN_Next) {
            BTN_Next->clearActions();
            BTN_Next->addAction([this] { onLevelClicked(); }, kScreenActions);
        }
    } else {
        setActive(panel_FreeMode, false);
    }

    if (mode == 3) {  // random mode: a real mode and a level drawn now
        setActive(panel_LevelSelection, false);
        setActive(panel_randomLevel, true);
        setChildActive(BottomBar, 0, true);
        // Overwrites the mode stored above, so what is kept is the drawn mode and not 3.
        // RandomMode is what still records that the level came from a draw; choosing another mode
        // clears it.
        Playerprefz::setCurrentMode(Random::Range(0, 3));
        Playerprefz::setCurrentLevel(Random::Range(0, Playerprefz::kLevelsPerMode));
        Playerprefz::RandomMode = true;
        if (BTN_Next) {
            BTN_Next->clearActions();
            BTN_Next->addAction([this] { onLevelClicked(); }, kScreenActions);
        }
    } else {
        Playerprefz::RandomMode = false;
        setActive(panel_randomLevel, false);
    }

    if (mode >= 4 && mode <= 6) {
        setActive(panel_LevelSelection, false);
        setActive(panel_CommingSoon, true);
    }

    // Has to follow the loop, which gave the played sprite to this button too. With 4 open levels,
    // button 3 ends as the newest one and 0 to 2 as played. Zero open levels leave nothing to
    // mark.
    if (open > 0) setImage(AllLevels[size_t(open - 1)], sprt_unlockedlvl);

    // Only modes 2 and 0 show times. The labels are reset before TimeDisplay is called, because
    // the other order would wipe anything it had written to them. Without a TimeDisplay they stay
    // at zero.
    auto* times = object()->engine().findObjectOfType<TimeDisplay>();
    if (mode == 2) {
        log("Pick&Drop");
        prefs().SetInt("DropMode", 2);
        resetLevelTimes();
        if (times) times->CheckTime2();
    } else if (mode == 0) {
        log("Parking");
        prefs().SetInt("ParkingMode", 0);
        resetLevelTimes();
        if (times) times->CheckTime();
    }
}

void MainMenuController::LevelSelection(Image* img, int lvlno, int mode) {
    setChildActive(BottomBar, 0, true);
    setActive(LevelHand, false);
    // The old image gets its sprite back before the new one's is saved. On a second click on the
    // same button this order saves the plain sprite; reversed, it would save the selected sprite,
    // and the button could never look unselected again.
    if (Oldbtnimg) Oldbtnimg->SetSprite(oldsprt);
    Oldbtnimg = img;
    oldsprt = img ? img->sprite : std::string();
    Playerprefz::setCurrentLevel(lvlno);
    if (img) {
        SceneObject* chosen = img->object();
        // The frame in child 2 is turned off on the whole row, then on for the chosen button. This
        // relies on the level buttons sharing one parent, which the menu scene rules check.
        if (SceneObject* parent = chosen->parent())
            for (Transform* sibling : parent->transform().children()) setChildActive(sibling->object(), 2, false);
        setChildActive(chosen, 2, true);
        // The newest open level has its own selected sprite. If the unlocked level is 3, picking 3
        // shows sprt_selectedlvlUnlocked and picking 1 shows sprt_selectedlvlComplete.
        img->SetSprite(lvlno == Playerprefz::getUnlockedLevel(mode) ? sprt_selectedlvlUnlocked
                                                                    : sprt_selectedlvlComplete);
    }
    if (BTN_Next) {
        BTN_Next->clearActions();
        BTN_Next->addAction([this] { onLevelClicked(); }, kScreenActions);
    }
}

// Sets the scene name before the loading object can come on, as LoadingGame expects of its
// callers. With an ad manager the object appears after 2 + 1 s and loads 4 s later, about 7 s
// after the click; without one, about 4 s.
void MainMenuController::onLevelClicked() {
    if (auto* loader = componentOf<LoadingGame>(loadinggame)) loader->sceneName = Playerprefz::SCN_Gameplay1;
    StartShowInterstitalAds(loadinggame);
    if (_AudioManagerF* audio = _AudioManagerF::_Ins()) audio->_PlayBG_music(_AudioManagerF::BGscreen::loading);
}

// Returns from the level area to the mode list. The mode button stays selected and remembered, so
// the next ModeSelection can still unselect it.
void MainMenuController::BackMode_fun() {
    setChildActive(BottomBar, 0, false);
    setChildActive(BottomBar, 1, true);
    setChildActive(BottomBar, 2, false);
    setChildActive(panel_Level_Mode, 0, true);
    setActive(LevelHand, false);
    if (ModeImg) ModeImg->color = Color::white();
    setChildActive(panel_Level_Mode, 2, false);
    setActive(panel_LevelSelection, false);
}

void MainMenuController::AddListenersToModeBtns(int modeNo) {
    if (modeNo < 0 || modeNo >= int(modeBtns.size()) || !modeBtns[size_t(modeNo)]) return;
    // The frontier is read at click time, not when the action is added, so progress made in
    // between counts. The button's index serves directly as the mode number.
    modeBtns[size_t(modeNo)]->addAction([this, modeNo] {
        const int frontier = Playerprefz::getUnlockedLevel(modeNo);
        // With every level finished the frontier is one past the last button: nothing to select.
        if (frontier < 0 || frontier >= int(AllLevels.size())) return;
        LevelSelection(componentOf<Image>(AllLevels[size_t(frontier)]), frontier, modeNo);
    });
}

void MainMenuController::NextCar(Animator* anim) {
    if (anim) anim->Play("clicked");
}

void MainMenuController::PreviousCar(Animator* anim) {
    if (anim) anim->Play("clicked");
}

// ---- the ad lead-in

void MainMenuController::StartShowInterstitalAds(SceneObject* _panel) { StartCoroutine(ShowInterstitalAds(_panel)); }

Routine MainMenuController::ShowInterstitalAds(SceneObject* _panel) {
    Engine& engine = object()->engine();
    // The id 0 stands for "no panel": the ad sequence still runs, but nothing is switched on at
    // the end.
    const uint64_t panelId = _panel ? _panel->id() : 0;
    if (menu_ads::manager()) {
        setActive(menu_ads::loadingOverlay(), true);
        co_await WaitForSeconds{kAdLeadInSeconds};
        menu_ads::showInterstitial1();
        co_await WaitForSeconds{kAdShownSeconds};
        setActive(menu_ads::loadingOverlay(), false);
    }
    // The panel belongs to this scene; it cannot have gone while the scene is still here, but the
    // sequence looks it up again rather than trust a pointer across the waits.
    if (panelId) setActive(engine.objectById(panelId), true);
}
