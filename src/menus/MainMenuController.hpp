#pragma once
// The menu scene's controller: the home screen (privacy notice, cash bar, music and effect
// switches, settings, rate-us and exit panels), the mode screen (mode buttons, the level list and
// its sprites, the free, random and coming-soon panels) and the start of a level with its ad
// lead-in. Two buttons are shared by every screen: the forward button `BTN_Next` and the back
// button `BTN_backHome`; each screen replaces the runtime actions it put on them.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"

#include <string>
#include <vector>

namespace tb {
class Animator;
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace tb

class CamRoate;

class MainMenuController : public tb::Component {
    TB_COMPONENT(MainMenuController)
public:
    // ---- the home screen
    tb::SceneObject* panel_MainMenu = nullptr;
    tb::SceneObject* panel_Setting = nullptr;
    tb::SceneObject* panel_exitGame = nullptr;
    tb::SceneObject* panel_LevelSelection = nullptr;
    tb::SceneObject* panel_RateUs = nullptr;
    tb::SceneObject* panel_Level_Mode = nullptr;
    tb::SceneObject* panel_Gdpr = nullptr;
    std::string sprt_setting;  // the back button's icon on the home screen
    std::string sprt_home;     // ... and on the mode screen
    tb::Text* Txt_Cashbar = nullptr;
    tb::Button* BTN_Next = nullptr;
    tb::Button* BTN_backHome = nullptr;        // child 1 holds its icon
    tb::SceneObject* LoadingScreen = nullptr;  // the menu's own loading picture
    CamRoate* cam = nullptr;
    tb::SceneObject* BottomBar = nullptr;  // children 0, 1, 2; carries an animator
    tb::SceneObject* SoundOnButton = nullptr;
    tb::SceneObject* SoundOffButton = nullptr;
    tb::SceneObject* SfxOnButton = nullptr;
    tb::SceneObject* SfxOffButton = nullptr;
    std::vector<tb::SceneObject*> Audio_Clip;  // effect players 0, 1, 2
    tb::SceneObject* LoadingSound = nullptr;

    // ---- the mode screen
    tb::SceneObject* panel_CommingSoon = nullptr;
    tb::SceneObject* panel_FreeMode = nullptr;
    tb::SceneObject* panel_randomLevel = nullptr;
    tb::Image* ModeImg = nullptr;
    std::string sprt_Lockedlvl;
    std::string sprt_Playedlvl;
    std::string sprt_unlockedlvl;
    std::string sprt_selectedlvlComplete;
    std::string sprt_selectedlvlUnlocked;
    std::string sprt_Mode_Selected;
    std::string sprt_Mode_UnSelected;
    std::vector<tb::SceneObject*> AllLevels;
    tb::SceneObject* Hand = nullptr;
    tb::SceneObject* LevelHand = nullptr;
    std::vector<tb::Button*> modeBtns;
    tb::SceneObject* loadinggame = nullptr;
    tb::Animator* _lastButtonClicked = nullptr;
    tb::Color Textcolor = tb::Color::white();
    tb::Image* Oldbtnimg = nullptr;
    std::string oldsprt;

    // The menu's sound level; the result panel leaves the listener at 0 when it loads the menu.
    static constexpr float kMenuVolume = 0.6f;
    static constexpr float kAdLeadInSeconds = 2.0f;
    static constexpr float kAdShownSeconds = 1.0f;

    void Awake() override;
    void Start() override;
    // Cash refresh: the bar follows the stored total every frame.
    void Update() override;

    // Home screen.
    void Accept();
    void PlayBtn();
    void BacktoHome();
    void SettingBtn();
    void Setting_Off();
    void RateUsBtn();
    void ExitBtn();
    void Exit_YesBtn();
    void Exit_NoBtn();
    void Open_URL(std::string URL);
    void SoundOn();
    void SoundOff();
    void SfxOn();
    void SfxOff();

    // Mode screen.
    void ModeSelection(tb::Animator* anim);
    void ModeUnselect();
    void OnModeSelectionClick(int mode);
    void LevelSelection(tb::Image* img, int lvlno, int mode);
    void onLevelClicked();
    void BackMode_fun();
    void AddListenersToModeBtns(int modeNo);

    // The garage's arrow buttons play their press animation.
    void NextCar(tb::Animator* anim);
    void PreviousCar(tb::Animator* anim);

    // The ad lead-in: the ad manager's overlay, interstitial 1 after 2 s, the overlay off 1 s
    // later, then `_panel` on. Without an ad manager `_panel` comes on at once.
    tb::Routine ShowInterstitalAds(tb::SceneObject* _panel);
    void StartShowInterstitalAds(tb::SceneObject* _panel);

private:
    void addHomeActions();
    void setBackIcon(const std::string& sprite);
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    void resetLevelTimes();
};
