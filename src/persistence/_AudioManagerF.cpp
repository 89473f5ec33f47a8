/*
 * Plays the game's music, click and extra sounds through three audio sources and keeps the
 * player's switches in the preference store. Awake settles which manager is the live one; Start
 * then puts the stored settings onto the sources and the listener. The music, click and
 * extra-sound players stop their source first and read the stored switch second, so a switched-off
 * sound falls silent instead of starting again. Source volumes carry the two switches, while the
 * master volume and the pause act on the listener, above the sources.
 */
#include "persistence/_AudioManagerF.hpp"

#include "platform/audio/AudioClipCodec.hpp"
#include "platform/core/Random.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/Register.hpp"

#include <cmath>

using namespace tb;

TB_REGISTER_TYPE(_AudioManagerF) {
    TB_FIELD(Music_MainMenu);
    TB_FIELD(Music_GamePlay);
    TB_FIELD(Music_Loading);
    TB_FIELD(Music_selection);
    TB_FIELD(Music_BtnClick);
    TB_FIELD(starSound);
    TB_FIELD(AudSrc_BGmusic);
    TB_FIELD(AudSrc_BTNClick);
    TB_FIELD(AudSrc_Extrasound);

    TB_OP(StopAllBGMusic);
    TB_OP(_PlayBTN_music);
    TB_OP(starSoundReady);
    TB_OP(_OffMusic);
    TB_OP(_OffSound);
    TB_OP(_VolumeSet);
    TB_OP(_AllGameSoundsOff);
    TB_OP(_AllGameSoundsOn);
}

namespace {

// The stored switch counts 0 as on, so reads that pass kOn as their default treat a missing key as
// on.
constexpr int kOn = 0;
constexpr int kOff = 10;

PrefStore& prefs() { return PrefStore::current(); }

void setVolume(AudioSource* src, float v) {
    if (src) src->volume = v;
}

void stopIfPlaying(AudioSource* src) {
    if (src && src->isPlaying()) src->Stop();
}

// Relies on Range leaving out its upper bound: three clips need an index of 0, 1 or 2. An empty
// list has no valid index and gives the fallback.
AudioClipRef pickOne(const std::vector<AudioClipRef>& clips, const AudioClipRef& fallback) {
    if (clips.empty()) return fallback;
    return clips[size_t(Random::Range(0, int(clips.size())))];
}

}  // namespace

_AudioManagerF* _AudioManagerF::_Ins() { return instance; }

void _AudioManagerF::Awake() {
    // The first manager stays for the whole process; one placed in a later scene goes away.
    if (instance) {
        object()->engine().destroy(object());
        return;
    }
    instance = this;
    object()->engine().keepAcrossLoads(object());
}

void _AudioManagerF::Start() {
    // A duplicate must not apply settings if its Start still runs after Awake asked for its
    // destruction.
    if (instance != this) return;
    setVolume(AudSrc_BGmusic, prefs().GetInt(STR_music) != 0 ? 0.0f : 1.0f);
    setVolume(AudSrc_BTNClick, prefs().GetInt(STR_sound) != 0 ? 0.0f : 1.0f);
    // A broken store can hold a volume that is no number at all: the game then plays at full
    // volume, as on a first launch, instead of handing NaN to the sound output.
    const float volume = prefs().GetFloat(STR_volume, 1.0f);
    AudioListener::setVolume(std::isnan(volume) ? 1.0f : volume);
}

void _AudioManagerF::OnDestroy() {
    // A duplicate's destruction comes through here too and must leave the pointer to the live
    // manager alone.
    if (instance == this) instance = nullptr;
}

void _AudioManagerF::_PlayBG_music(BGscreen bGscreen) {
    if (!AudSrc_BGmusic) return;
    stopIfPlaying(AudSrc_BGmusic);
    if (prefs().GetInt(STR_music, kOn) != kOn) return;  // the music stays off
    // Starting from the current clip means an empty list replays what the source already holds.
    AudioClipRef clip = AudSrc_BGmusic->clip;
    switch (bGscreen) {
        case BGscreen::MainMenu: clip = pickOne(Music_MainMenu, clip); break;
        case BGscreen::Selection: clip = Music_selection; break;
        case BGscreen::Gameplay: clip = pickOne(Music_GamePlay, clip); break;
        case BGscreen::loading: clip = Music_Loading; break;
    }
    AudSrc_BGmusic->clip = clip;
    AudSrc_BGmusic->Play();
}

void _AudioManagerF::StopAllBGMusic() { stopIfPlaying(AudSrc_BGmusic); }

void _AudioManagerF::_PlayBTN_music() {
    if (!AudSrc_BTNClick) return;
    stopIfPlaying(AudSrc_BTNClick);
    if (prefs().GetInt(STR_sound, kOn) != kOn) return;
    AudSrc_BTNClick->clip = Music_BtnClick;
    AudSrc_BTNClick->Play();
}

void _AudioManagerF::_Play_extraMusics(AudioClipRef PlayableClip) {
    if (!AudSrc_Extrasound) return;
    stopIfPlaying(AudSrc_Extrasound);
    if (prefs().GetInt(STR_sound, kOn) != kOn) return;
    AudSrc_Extrasound->clip = std::move(PlayableClip);
    AudSrc_Extrasound->Play();
}

void _AudioManagerF::starSoundReady() {
    // Over the current music, not instead of it.
    if (AudSrc_BGmusic && starSound) AudSrc_BGmusic->PlayOneShot(starSound);
}

// The argument is the wanted state: true stores 0 and sets volume 1, false stores 10 and sets
// volume 0. Playback is neither started nor stopped here.
void _AudioManagerF::_OffMusic(bool On) {
    prefs().SetInt(STR_music, On ? kOn : kOff);
    setVolume(AudSrc_BGmusic, On ? 1.0f : 0.0f);
}

void _AudioManagerF::_OffSound(bool On) {
    prefs().SetInt(STR_sound, On ? kOn : kOff);
    setVolume(AudSrc_BTNClick, On ? 1.0f : 0.0f);
}

void _AudioManagerF::_VolumeSet(float vol) {
    AudioListener::setVolume(vol);
    prefs().SetFloat(STR_volume, vol);
}

void _AudioManagerF::_AllGameSoundsOff() { AudioListener::setPause(true); }
void _AudioManagerF::_AllGameSoundsOn() { AudioListener::setPause(false); }

bool _AudioManagerF::getSoundOn() { return prefs().GetInt(STR_sound, kOn) == kOn; }
bool _AudioManagerF::getMusicOn() { return prefs().GetInt(STR_music, kOn) == kOn; }
float _AudioManagerF::getVolume() { return prefs().GetFloat(STR_volume, 1.0f); }
