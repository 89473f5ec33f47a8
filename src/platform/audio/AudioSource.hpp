#pragma once
// A sound player on a scene object. State only: the desktop output mirrors every playing source
// with its gain, pitch and loop; without an output (headless runs) a sound simply ends after its
// clip's length, so isPlaying() behaves the same either way.
#include "platform/audio/AudioClip.hpp"
#include "platform/core/Component.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tb {

using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
    TB_COMPONENT(AudioSource)
public:
    AudioSource();
    // Copies get the authored settings, not what the original is playing.
    AudioSource(const AudioSource& other);

    AudioClipRef clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; 2 is an octave up and twice as fast
    bool loop = false;
    bool playOnAwake = true;  // starts each time the source becomes active and enabled
    bool mute = false;

    // Starts the clip from its beginning (restarts it when already playing).
    void Play();
    // Plays a clip once over whatever this source is playing; the source's settings apply.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Sounds started on this source so far: every Play that had a clip, and every one-shot.
    int starts() const { return starts_; }
    // Seconds into the clip being played.
    float time() const;

    // For the registry: a clip by name.
    void setClipByName(const std::string& name);
    void playOneShotByName(const std::string& name);
    void PlayOneShotOwnClip() { PlayOneShot(clip); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // What the output mirrors. The main voice is the one Play() started; one-shots follow.
    struct Voice {
        uint64_t id = 0;  // new for every start, so a restart is visible
        AudioClipRef clip;
        float position = 0;  // seconds into the clip
        float volumeScale = 1;
        bool loop = false;
    };
    const std::vector<Voice>& voices() const { return voices_; }
    bool paused() const { return paused_; }
    // Effective gain of a voice before the listener's volume.
    float gainOf(const Voice& v) const { return mute ? 0.0f : volume * v.volumeScale; }
    // Distinguishes sources across their lifetimes (addresses get reused).
    uint64_t serial() const { return serial_; }
    // Advances playback by `seconds` of real time; Update does this each frame.
    void advance(float seconds);

private:
    uint64_t serial_;
    std::vector<Voice> voices_;
    bool mainPlaying_ = false;  // voices_[0] is the main voice
    bool paused_ = false;
    int starts_ = 0;
};

// The ears of the scene. Volume and pause are global, like the speakers they stand for.
class AudioListener : public Component {
    TB_COMPONENT(AudioListener)
public:
    static float volume();
    static void setVolume(float v);  // clamped to 0..1
    // A paused listener silences every source and holds its place.
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace tb
