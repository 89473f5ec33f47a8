/*
 * Plays sounds as bookkeeping: each source holds a list of voices, and Update moves their
 * positions on by real time until they end or wrap. Play puts the main voice at the front and
 * mainPlaying_ records that it is there, while one-shots are appended behind; code that changes
 * the front must keep the flag in step. A source's pause holds all its voices together, and the
 * listener's pause holds every source.
 */
#include "platform/audio/AudioSource.hpp"

#include "platform/audio/AudioClipCodec.hpp"
#include "platform/audio/RegisterTypes.hpp"
#include "platform/core/PerEngine.hpp"
#include "platform/core/Time.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tb {
namespace {

std::atomic<uint64_t> nextSerial{1};
std::atomic<uint64_t> nextVoice{1};

struct ListenerState {
    float volume = 1.0f;
    bool pause = false;
};
ListenerState& listener() {
    static PerEngine<ListenerState> s;
    return s.get();
}

}  // namespace

TB_REGISTER_TYPE(AudioSource) {
    TB_FIELD(clip);
    TB_FIELD(volume);
    TB_FIELD(pitch);
    TB_FIELD(loop);
    TB_FIELD(playOnAwake);
    TB_FIELD(mute);
    TB_OP(Play);
    TB_OP(Stop);
    TB_OP(Pause);
    TB_OP(UnPause);
    TB_OP_AS("PlayOneShot", playOneShotByName);
    TB_OP_AS("SetClip", setClipByName);
}

TB_REGISTER_TYPE(AudioListener) { t.onePerObject(); }

AudioSource::AudioSource() : serial_(nextSerial++) {}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      serial_(nextSerial++) {}

void AudioSource::Play() {
    // Only the main voice is replaced; one-shots keep sounding. This comes before the clip check,
    // so Play without a clip still ends the old main voice.
    if (mainPlaying_) voices_.erase(voices_.begin());
    mainPlaying_ = false;
    if (!clip) {
        logf("AudioSource on {}: Play with no clip", object() ? object()->path() : std::string("?"));
        return;
    }
    voices_.insert(voices_.begin(), Voice{nextVoice++, clip, 0.0f, 1.0f, loop});
    mainPlaying_ = true;
    paused_ = false;
    ++starts_;
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!oneShot) return;
    // A one-shot does not loop even if the source does. It leaves paused_ alone, so one added
    // during a pause waits for UnPause or Play.
    voices_.push_back(Voice{nextVoice++, oneShot, 0.0f, std::max(0.0f, volumeScale), false});
    ++starts_;
}

void AudioSource::Stop() {
    voices_.clear();
    mainPlaying_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    // With no voices there is nothing to hold, and a raised flag would keep a later one-shot from
    // moving.
    if (!voices_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !voices_.empty() && !paused_; }

float AudioSource::time() const { return mainPlaying_ ? voices_.front().position : 0.0f; }

void AudioSource::setClipByName(const std::string& name) {
    const std::string err = FieldCodec<AudioClipRef>::find(clip, name);
    if (!err.empty()) logf("AudioSource: {}", err);
}

void AudioSource::playOneShotByName(const std::string& name) {
    if (name.empty()) {
        PlayOneShot(clip);
        return;
    }
    AudioClipRef c;
    std::string err = FieldCodec<AudioClipRef>::find(c, name);
    if (!c) {
        logf("AudioSource: {}", err);
        return;
    }
    PlayOneShot(c);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// A source that goes away stops, as a speaker that is switched off.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() { advance(Time::unscaledDeltaTime()); }

void AudioSource::advance(float seconds) {
    if (voices_.empty() || paused_ || AudioListener::pause() || seconds <= 0) return;
    const float step = seconds * std::fabs(pitch);
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        const float length = v.clip ? v.clip->length() : 0.0f;
        v.position += step;
        // For example, 0.5 s at pitch 2 is a step of 1 s: from the start, a looping 0.8 s clip
        // goes on at 0.2 s, and one that does not loop is removed. A clip of zero length is
        // removed even when looping, since fmod needs a nonzero divisor.
        if (v.position >= length) {
            if (v.loop && length > 0) {
                v.position = std::fmod(v.position, length);
            } else {
                // Without this, a one-shot sliding to the front would pass for the main voice. The
                // index stays put after the erase because the next voice moves into slot i.
                if (i == 0 && mainPlaying_) mainPlaying_ = false;
                voices_.erase(voices_.begin() + long(i));
                continue;
            }
        }
        ++i;
    }
}

float AudioListener::volume() { return listener().volume; }
void AudioListener::setVolume(float v) { listener().volume = std::clamp(v, 0.0f, 1.0f); }
bool AudioListener::pause() { return listener().pause; }
void AudioListener::setPause(bool paused) { listener().pause = paused; }

// check-content: every sound recipe must read, and every authored clip name must exist.
void checkSoundRecipes(Engine&, const ContentLibrary& lib, std::vector<ContentProblem>& out) {
    try {
        // A good folder also ends up in the clip library; a broken one only adds its problems to
        // the report.
        AudioClips::loadDirectory((lib.dir() / "sounds").string());
    } catch (const ContentError& e) {
        out.insert(out.end(), e.problems().begin(), e.problems().end());
    }
}

}  // namespace tb
