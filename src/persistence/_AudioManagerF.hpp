#pragma once
// The game's one audio manager. It is created in the first scene and survives every scene load;
// managers placed in later scenes remove themselves. It owns the background music, the button
// click and the extra-sound sources, picks the music for the screen being shown and keeps its
// switches ("music", "sounds") and the master volume in the preference store.
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Component.hpp"
#include "platform/core/PerEngine.hpp"

#include <string>
#include <vector>

class _AudioManagerF : public tb::Component {
    TB_COMPONENT(_AudioManagerF)
public:
    enum class BGscreen { MainMenu = 0, Selection = 1, Gameplay = 2, loading = 3 };

    static inline const std::string STR_music = "music";   // 0 on, 10 off
    static inline const std::string STR_sound = "sounds";  // 0 on, 10 off
    static inline const std::string STR_volume = "MasterVolume";

    static inline tb::PerEngine<_AudioManagerF*> instance;
    std::vector<tb::AudioClipRef> Music_MainMenu;  // one is chosen at random
    std::vector<tb::AudioClipRef> Music_GamePlay;  // one is chosen at random
    tb::AudioClipRef Music_Loading;
    tb::AudioClipRef Music_selection;
    tb::AudioClipRef Music_BtnClick;
    tb::AudioClipRef starSound;  // the result panel's star jingle
    tb::AudioSource* AudSrc_BGmusic = nullptr;
    tb::AudioSource* AudSrc_BTNClick = nullptr;
    tb::AudioSource* AudSrc_Extrasound = nullptr;

    // The live manager, or null when none is alive: callers skip their audio request then.
    static _AudioManagerF* _Ins();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void _PlayBG_music(BGscreen bGscreen);
    void StopAllBGMusic();
    void _PlayBTN_music();
    void _Play_extraMusics(tb::AudioClipRef PlayableClip);
    void starSoundReady();
    void _OffMusic(bool On);
    void _OffSound(bool On);
    void _VolumeSet(float vol);
    void _AllGameSoundsOff();
    void _AllGameSoundsOn();

    static bool getSoundOn();
    static bool getMusicOn();
    static float getVolume();
};
