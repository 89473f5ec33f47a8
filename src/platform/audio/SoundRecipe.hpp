#pragma once
// A sound recipe: how to build one clip from tones, so the game ships no recorded audio. The
// engine needs only the length (headless runs end a source after it); the desktop output asks for
// the samples.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tb {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Tone {
    Wave wave = Wave::Sine;
    float at = 0;         // start, seconds into the clip
    float length = 0.1f;  // seconds, release included
    float freq = 440;     // Hz at the start
    float freqEnd = 0;    // Hz at the end (0: same as freq), swept exponentially
    float volume = 0.5f;  // 0..1
    float attack = 0.005f;
    float decay = 0;        // seconds from full level down to sustain
    float sustain = 1;      // level held after the decay
    float release = 0.02f;  // fade at the end of the tone
    float vibratoHz = 0;
    float vibratoDepth = 0;  // fraction of the frequency
    float lowpass = 0;       // Hz; 0 = off (softens noise into hiss)
    float duty = 0.5f;       // square waves only
};

struct SoundRecipe {
    static constexpr int kSampleRate = 22050;
    float length = 0;  // seconds; the end of the last tone when not authored
    float gain = 1;
    bool loop = false;  // the clip is made to loop seamlessly (engine hum, music)
    std::vector<Tone> tones;
};

// Thrown for a recipe that cannot be read; what() names the file, the JSON pointer and the reason.
class SoundRecipeError : public std::runtime_error {
public:
    SoundRecipeError(const std::string& file, std::string pointer, std::string reason)
        : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason),
          pointer_(std::move(pointer)),
          reason_(std::move(reason)) {}
    const std::string& pointer() const { return pointer_; }
    const std::string& reason() const { return reason_; }

private:
    std::string pointer_, reason_;
};

// Reads a recipe from JSON text. `file` only labels error messages.
SoundRecipe parseSoundRecipe(const std::string& jsonText, const std::string& file);

// Mono signed 16-bit samples at kSampleRate, length * kSampleRate of them.
std::vector<int16_t> synthesize(const SoundRecipe& recipe);

// "A4" -> 440. Accepts C..B, optional # or b, octave -1..9. Returns 0 for anything else.
float noteFrequency(const std::string& name);

}  // namespace tb
