/*
 * Mirrors the engine's playing voices into OpenAL sources, one frame at a time. AudioOutput's
 * static functions forward to a single Output, created by the first sync() and dropped by
 * shutdown(). Each sync opens the device if needed, starts sources for voices it has not met,
 * updates the known ones, then removes those whose voice was not seen. Voices are matched across
 * frames by id, and voices of the same clip share one buffer.
 */
#include "desktop/audio/AudioOutput.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace tb {
namespace {

// ALSA writes its own complaints (no card, no configuration for a device) straight to stderr
// while OpenAL probes it. Unless the player asked for diagnostics, hand ALSA a handler that
// drops them; the library stays loaded so OpenAL finds the same copy with the handler set.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Has to run before the device is opened, because that is when the libraries probe and print.
void quietSoundLibraries() {
    if (Log::verbose()) return;
    // The last argument 0 leaves a value the user has already set in place.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Looked up by name at run time, so a library without this function is simply left as it is.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&dropAlsaMessage);
}

// Owns the device, the context and everything created in them. Between calls, device_ and context_
// are either both set or both null.
class Output {
public:
    ~Output() { close(); }

    bool open() {
        // A failed attempt is remembered, so sync() does not probe for a device and log again
        // every frame. close() clears the mark and allows a new try.
        if (tried_) return device_ != nullptr;
        tried_ = true;
        quietSoundLibraries();
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            log("audio: no audio device, the game plays on silently");
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            log("audio: the audio device cannot be used, the game plays on silently");
            if (context_) alcDestroyContext(context_);
            alcCloseDevice(device_);
            context_ = nullptr;
            device_ = nullptr;
            return false;
        }
        // Game sounds are not placed in the world: every source plays at the listener.
        alDistanceModel(AL_NONE);
        return true;
    }

    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still uses.
    // The context is then released before it is destroyed, and the device closes last.
    void close() {
        if (!device_) {
            tried_ = false;
            return;
        }
        for (auto& [id, v] : voices_) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
        voices_.clear();
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        buffers_.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        context_ = nullptr;
        device_ = nullptr;
        tried_ = false;
    }

    bool hasDevice() const { return device_ != nullptr; }
    int voiceCount() const { return int(voices_.size()); }

    void sync(Engine& engine) {
        if (!open()) return;
        const bool paused = AudioListener::pause();
        alListenerf(AL_GAIN, AudioListener::volume());

        // Ids met in this pass; a source whose id is missing from it is removed below. That covers
        // finished voices as well as those of an inactive or disabled AudioSource.
        std::set<uint64_t> seen;
        for (AudioSource* src : engine.findObjectsOfType<AudioSource>()) {
            if (!src->isActiveAndEnabled()) continue;
            for (const AudioSource::Voice& v : src->voices()) {
                if (!v.clip) continue;
                seen.insert(v.id);
                auto it = voices_.find(v.id);
                if (it == voices_.end()) it = start(*src, v);
                // start() failed and stored nothing, so the voice is tried again at the next sync.
                if (it == voices_.end()) continue;
                update(it->second.source, *src, v, paused);
            }
        }
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (seen.count(it->first)) {
                ++it;
                continue;
            }
            alSourceStop(it->second.source);
            alDeleteSources(1, &it->second.source);
            // erase() returns the next entry, which is why the loop header does not advance the
            // iterator.
            it = voices_.erase(it);
        }
        // Comes after the sweep, so clips whose last voice has just gone already count as unused.
        dropUnusedBuffers();
    }

private:
    struct Voice {
        ALuint source = 0;
        AudioClipRef clip;
    };
    struct Buffer {
        ALuint buffer = 0;
        AudioClipRef clip;  // keeps the samples alive while OpenAL has them
    };

    // Uploads a clip on first use and returns the cached buffer afterwards. 0 means failure and is
    // not cached, so a later call tries again.
    ALuint bufferFor(const AudioClipRef& clip) {
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.buffer;
        const std::vector<int16_t>& pcm = clip->samples();
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The size is in bytes: 22050 mono samples make 44100.
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            logf("audio: clip {} cannot be played", clip->name());
            return 0;
        }
        buffers_[clip.get()] = {b, clip};
        return b;
    }

    // Prepares a source without playing it; the update() that follows in the same sync finds it in
    // AL_INITIAL and plays it unless it is held. Returns voices_.end() on failure.
    std::map<uint64_t, Voice>::iterator start(const AudioSource& src, const AudioSource::Voice& v) {
        const ALuint buffer = bufferFor(v.clip);
        if (!buffer) return voices_.end();
        ALuint s = 0;
        // Clears any older error, so that the check below speaks only for alGenSources.
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return voices_.end();  // out of sources: this one stays silent
        // Relative to the listener at offset zero, the source stays at the listener wherever that
        // is.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcei(s, AL_BUFFER, ALint(buffer));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        // A voice that began before we saw it (a frame ago, or before the device opened)
        // joins where the engine says it is.
        if (v.position > 0) alSourcef(s, AL_SEC_OFFSET, std::min(v.position, v.clip->length()));
        alSourcef(s, AL_GAIN, src.gainOf(v));
        return voices_.emplace(v.id, Voice{s, v.clip}).first;
    }

    // Runs for each live voice at every sync, so changes to gain, pitch, loop and pause take
    // effect while it sounds.
    void update(ALuint s, const AudioSource& src, const AudioSource::Voice& v, bool listenerPaused) {
        alSourcef(s, AL_GAIN, src.gainOf(v));
        // The sign is dropped: a pitch of -1.5 plays forwards at 1.5. A pitch of 0 is clamped to
        // 0.01 for OpenAL, but the voice is held below, so it makes no sound.
        const float pitch = std::fabs(src.pitch);
        alSourcef(s, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        const bool hold = listenerPaused || src.paused() || pitch <= 0.0f;
        // AL_STOPPED matches neither branch. A sound that has reached its end is therefore not
        // played again while the engine still lists its voice.
        if (hold && state == AL_PLAYING) alSourcePause(s);
        else if (!hold && (state == AL_INITIAL || state == AL_PAUSED)) alSourcePlay(s);
    }

    // Below 64 buffers nothing is dropped, so short sounds that come and go are not uploaded again
    // each time. From 64 on, every buffer without a live voice goes; those in use stay, even if
    // that leaves more than 64.
    void dropUnusedBuffers() {
        if (buffers_.size() < 64) return;
        std::set<const AudioClip*> used;
        for (auto& [id, v] : voices_) used.insert(v.clip.get());
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (used.count(it->first)) {
                ++it;
                continue;
            }
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        }
    }

    bool tried_ = false;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::map<uint64_t, Voice> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
};

// Empty before the first sync and after shutdown, which the queries below read as no device and no
// voices. A sync after shutdown makes a new Output and tries the device again.
std::unique_ptr<Output>& output() {
    static std::unique_ptr<Output> o;
    return o;
}

}  // namespace

void AudioOutput::sync(Engine& engine) {
    auto& o = output();
    if (!o) o = std::make_unique<Output>();
    o->sync(engine);
}

void AudioOutput::shutdown() {
    if (auto& o = output()) {
        // The destructor run by reset() calls close() again, which then finds no device and has
        // nothing to release.
        o->close();
        o.reset();
    }
}

bool AudioOutput::hasDevice() { return output() && output()->hasDevice(); }

int AudioOutput::voiceCount() { return output() ? output()->voiceCount() : 0; }

}  // namespace tb
