#pragma once
// The end-of-level and pause panels of the driving scene. On a won level it shows the level
// time and records it, fills the stars, counts the reward up and pays it into the cash, and
// offers next, restart and home; on the pause panel the same component offers resume, restart
// and home.
#include "platform/core/Component.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tb {
class Image;
class SceneObject;
class Text;
}  // namespace tb

class GamePanelS : public tb::Component {
    TB_COMPONENT(GamePanelS)
public:
    // The completion work of the caller, run once the reward has been paid.
    using callback = std::function<void()>;

    std::vector<tb::Image*> IMG_Star;  // star slots, in display order
    std::string _FillStar;             // sprite of an earned star
    tb::Text* TXT_Time = nullptr;
    tb::Text* TXT_Total = nullptr;
    tb::SceneObject* RateUsDialoug = nullptr;
    tb::SceneObject* gameloding = nullptr;  // carries LoadingGame; loads its scene once active
    int _CurrentLevelTotal = 0;             // reward collected by this panel since the scene loaded
    bool _ischeck = false;                  // pick and drop: the level was already advanced

    // Activation: time text, the delayed volume step and, on the complete panel only, the
    // level-time record.
    void OnEnable() override;

    void OnLevel_Over(int MissionReward, int HeadShotRewad, bool use_ShowStar, callback StartAds, int Starwin);
    void OnLevel_Over(int MissionReward, int HeadShotRewad, callback StartAds);
    tb::Routine StartCountingAnimation(int MissionReward, int Starwin, callback StartAds);
    void startStarAnim(int s);
    tb::Routine StartFilling(int totalStar);
    void StartTimeCounting(int Missionreward);
    void StartTotalCounting(int TotalReward);
    tb::Routine AnimateText(tb::Text* TexttoAnimate, int Value, float Animspeed);

    // Buttons.
    void NEXT_BTN_panel();
    void RESTART_BTN_panel();
    void HOME_BTN_panel();
    void RESUME_BTN_panel();
    void OnAdsVideo();
    void Open_Url(std::string Urll);

    // Runs 2 s of game time after each activation.
    void Delay();

    // Ad sequences that end by showing a panel.
    tb::Routine ShowInterstitalAds(tb::SceneObject* _panel);
    tb::Routine CompleteAdsInters(tb::SceneObject* _panel);
    tb::Routine ShowAds();

private:
    bool bonusPaid_ = false;
    // This panel is the one the level's completion opens (the HUD's complete panel), not the
    // pause panel.
    bool showsCompletion() const;  // the rewarded bonus pays once per showing of the panel
    // A level-leaving button was pressed already: the level loader is counting down.
    bool leaving() const;
    void loadThrough(const std::string& sceneName);
};
