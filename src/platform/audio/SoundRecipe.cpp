/*
 * Turns the JSON text of a sound into a checked SoundRecipe, and a SoundRecipe into 16-bit
 * samples. Parsing reads the single tones first, then expands each track's note string into more
 * tones in the same list, so synthesis has one kind of input to handle. A bad field throws
 * SoundRecipeError with the JSON pointer to it. The clip length is settled last because it
 * defaults to the end of the latest tone. synthesize checks no ranges itself and relies on those
 * enforced here, such as a start frequency above zero.
 */
#include "platform/audio/SoundRecipe.hpp"

#include "platform/scene/JsonText.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace tb {
namespace {

using json = nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
// At the sample rate of 22050 this is 13,230,000 samples, held as floats while mixing.
constexpr float kMaxLength = 600;  // seconds
constexpr size_t kMaxTones = 100000;
constexpr double kMaxToneSeconds = 3600;

// Typed access to recipe fields. A missing field gives the caller's fallback; a present one with
// the wrong type or range throws. `at` is the JSON pointer of the object being read, empty for the
// root.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& pointer, const std::string& reason) const {
        throw SoundRecipeError(file_, pointer, reason);
    }

    // Run this before reading an object's fields: find() on a non-object reports nothing found, so
    // every field would quietly take its fallback. It also turns a misspelt key into an error.
    void onlyKeys(const json& obj, const std::string& at, std::initializer_list<const char*> keys) const {
        if (!obj.is_object()) fail(at, "expected an object");
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) fail(at + "/" + it.key(), "unknown field");
        }
    }

    // The range is inclusive and applies to authored values only; the fallback is returned
    // unchecked, so it may lie outside lo..hi.
    float number(const json& obj, const std::string& at, const char* key, float fallback, float lo, float hi) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!it->is_number()) fail(at + "/" + key, "expected a number");
        double v = it->get<double>();
        // Written as a negated "inside" test so that NaN, which fails every comparison, is
        // rejected too.
        if (!(v >= lo && v <= hi)) {
            std::ostringstream os;
            os << "must be between " << lo << " and " << hi;
            fail(at + "/" + key, os.str());
        }
        return float(v);
    }

    // A frequency is a number of hertz or a note name such as "A4" or "F#3".
    float frequency(const json& obj, const std::string& at, const char* key, float fallback) const {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        // Text must be a note name, for which noteFrequency gives 0 when it cannot read it. A
        // fallback of 0 passes through, which is how a tone without "to" keeps freqEnd at 0 and
        // does not sweep.
        if (it->is_string()) {
            float f = noteFrequency(it->get<std::string>());
            if (f <= 0) fail(at + "/" + key, "unknown note \"" + it->get<std::string>() + "\"");
            return f;
        }
        return number(obj, at, key, fallback, 1, 20000);
    }

    Wave wave(const json& obj, const std::string& at) const {
        auto it = obj.find("wave");
        if (it == obj.end()) return Wave::Sine;
        if (!it->is_string()) fail(at + "/wave", "expected a string");
        const std::string w = it->get<std::string>();
        if (w == "sine") return Wave::Sine;
        if (w == "square") return Wave::Square;
        if (w == "triangle") return Wave::Triangle;
        if (w == "saw") return Wave::Saw;
        if (w == "noise") return Wave::Noise;
        fail(at + "/wave", "unknown wave \"" + w + "\" (sine, square, triangle, saw, noise)");
    }

    // Fields that shape a tone, shared by single tones and by the notes of a track.
    void shape(const json& obj, const std::string& at, Tone& t) const {
        // The numbers below fall back to what `t` already holds, so a caller sets its own defaults
        // before calling. The wave does not: without a "wave" field it becomes a sine.
        t.wave = wave(obj, at);
        t.volume = number(obj, at, "volume", t.volume, 0, 1);
        t.attack = number(obj, at, "attack", t.attack, 0, 10);
        t.decay = number(obj, at, "decay", t.decay, 0, 10);
        t.sustain = number(obj, at, "sustain", t.sustain, 0, 1);
        t.release = number(obj, at, "release", t.release, 0, 10);
        t.vibratoHz = number(obj, at, "vibratoHz", t.vibratoHz, 0, 100);
        t.vibratoDepth = number(obj, at, "vibratoDepth", t.vibratoDepth, 0, 1);
        t.lowpass = number(obj, at, "lowpass", t.lowpass, 0, 20000);
        t.duty = number(obj, at, "duty", t.duty, 0.05f, 0.95f);
    }

private:
    std::string file_;
};

// "C4 E4 G4 - . C5": one token per step; "-" holds the note before for one more step, "." rests.
void expandTrack(const Reader& r, const json& track, const std::string& at, SoundRecipe& out) {
    r.onlyKeys(track, at,
               {"wave", "step", "at", "repeat", "volume", "attack", "decay", "sustain", "release", "vibratoHz",
                "vibratoDepth", "lowpass", "duty", "notes", "octave"});
    Tone base;
    // Set before shape() so that it is the fallback: a track note fades for 0.05 s unless
    // "release" is authored, against 0.02 s for a single tone.
    base.release = 0.05f;
    r.shape(track, at, base);
    const float step = r.number(track, at, "step", 0.25f, 0.01f, 10);
    const float start = r.number(track, at, "at", 0, 0, 600);
    // The cast drops any fraction, so a repeat of 2.9 plays twice.
    const int repeat = int(r.number(track, at, "repeat", 1, 1, 1000));
    const int octaveShift = int(r.number(track, at, "octave", 0, -4, 4));
    auto notes = track.find("notes");
    if (notes == track.end() || !notes->is_string()) r.fail(at + "/notes", "expected a string of notes");

    std::vector<std::string> tokens;
    std::istringstream is(notes->get<std::string>());
    for (std::string tok; is >> tok;) tokens.push_back(tok);
    if (tokens.empty()) r.fail(at + "/notes", "no notes");

    for (int rep = 0; rep < repeat; ++rep) {
        // Rests and holds count as steps. Six tokens at a step of 0.25 make each repetition 1.5 s
        // long, so the third starts 3 s after the first.
        const float repStart = start + float(rep) * step * float(tokens.size());
        // The note that "-" lengthens. It is cleared by a rest and at each repetition, so a "-"
        // there has nothing to extend and just passes a step. It points into out.tones, which may
        // move its elements on push_back, so it must be set again after every push.
        Tone* held = nullptr;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& tok = tokens[i];
            if (tok == ".") {
                held = nullptr;
                continue;
            }
            if (tok == "-") {
                // With "C4 E4 G4 - . C5" and a step of 0.25, G4 starts at 0.5 and grows to 0.5 s,
                // and C5 starts at 1.25.
                if (held) held->length += step;
                continue;
            }
            float f = noteFrequency(tok);
            if (f <= 0) r.fail(at + "/notes", "unknown note \"" + tok + "\" at step " + std::to_string(i));
            // out.tones also holds the single tones and the earlier tracks, so the limit covers
            // the whole recipe at this point.
            if (out.tones.size() >= kMaxTones) r.fail(at, "more than " + std::to_string(kMaxTones) + " notes");
            Tone t = base;
            t.at = repStart + step * float(i);
            t.length = step;
            t.freq = f * std::pow(2.0f, float(octaveShift));
            out.tones.push_back(t);
            held = &out.tones.back();
        }
    }
}

float waveSample(Wave w, double phase, float duty) {
    // Keeps the fraction of a cycle, 0 up to 1, from a phase that counts whole cycles.
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return float(std::sin(kTwoPi * p));
        case Wave::Square: return p < duty ? 0.8f : -0.8f;
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back to -1.
        case Wave::Triangle: return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Saw: return float(2 * p - 1) * 0.8f;
        case Wave::Noise: return 0;  // handled by the caller, it needs state
    }
    return 0;
}

// Level of a tone `time` seconds after its start: up to 1 in the attack, down to sustain in the
// decay, then held. With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 0.75.
float envelope(const Tone& t, float time) {
    float level;
    if (t.attack > 0 && time < t.attack) {
        level = time / t.attack;
    } else if (t.decay > 0 && time < t.attack + t.decay) {
        float k = (time - t.attack) / t.decay;
        level = 1 + (t.sustain - 1) * k;
    } else {
        // Sustain counts only after a decay; without one the tone holds full level.
        level = t.decay > 0 ? t.sustain : 1;
    }
    const float untilEnd = t.length - time;
    // The release lies inside the tone's length and scales whatever level was reached, so it can
    // overlap the attack or decay of a short tone.
    if (t.release > 0 && untilEnd < t.release) level *= std::max(0.0f, untilEnd / t.release);
    return level;
}

}  // namespace

float noteFrequency(const std::string& name) {
    if (name.size() < 2) return 0;
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0;
    // "Cb4" gives -1 here and so lands on the same pitch as B3; no wrap is needed because the
    // octave is added as 12 semitones below.
    int semitone = kSemis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= name.size()) return 0;
    int octave = 0;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one digit must remain, so "A44" and "A4x" are refused.
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    octave = (name[i] - '0') * (negative ? -1 : 1);
    // MIDI numbering, where A4 is 69 and each octave is 12. "F#3" gives 4 * 12 + 6 = 54, which is
    // 15 semitones below A4, or about 185 Hz.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

SoundRecipe parseSoundRecipe(const std::string& jsonText, const std::string& file) {
    Reader r(file);
    json doc;
    JsonTextError e;
    if (!parseJsonText(jsonText, doc, e)) r.fail("", "not valid JSON at " + e.where());
    r.onlyKeys(doc, "", {"length", "gain", "loop", "tones", "tracks"});

    SoundRecipe out;
    out.gain = r.number(doc, "", "gain", 1, 0, 4);
    if (auto it = doc.find("loop"); it != doc.end()) {
        if (!it->is_boolean()) r.fail("/loop", "expected true or false");
        out.loop = it->get<bool>();
    }
    if (auto it = doc.find("tones"); it != doc.end()) {
        if (!it->is_array()) r.fail("/tones", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& tj = (*it)[i];
            const std::string at = "/tones/" + std::to_string(i);
            r.onlyKeys(tj, at,
                       {"wave", "at", "length", "freq", "to", "volume", "attack", "decay", "sustain", "release",
                        "vibratoHz", "vibratoDepth", "lowpass", "duty"});
            Tone t;
            r.shape(tj, at, t);
            t.at = r.number(tj, at, "at", 0, 0, 600);
            t.length = r.number(tj, at, "length", t.length, 0.001f, 600);
            t.freq = r.frequency(tj, at, "freq", t.freq);
            t.freqEnd = r.frequency(tj, at, "to", 0);
            out.tones.push_back(t);
        }
    }
    if (auto it = doc.find("tracks"); it != doc.end()) {
        if (!it->is_array()) r.fail("/tracks", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) expandTrack(r, (*it)[i], "/tracks/" + std::to_string(i), out);
    }
    // This also ensures that `end` below comes from a real tone.
    if (out.tones.empty()) r.fail("", "a sound needs at least one tone or track");

    float end = 0;
    double sum = 0;
    for (const Tone& t : out.tones) {
        end = std::max(end, t.at + t.length);
        sum += double(t.length);
    }
    // Each tone is synthesised sample by sample; this keeps making a clip under a few seconds.
    if (sum > kMaxToneSeconds)
        r.fail("", fmt::format("the tones add up to {} s of sound, more than {} s", sum, kMaxToneSeconds));
    // Repeated tracks can run on far past their start; the clip is made whole in memory.
    if (end > kMaxLength && !doc.contains("length"))
        r.fail("", fmt::format("the tones end at {} s, past the longest sound of {} s", end, kMaxLength));
    // number() does not check its fallback, so the test above must come first to bound `end`. An
    // authored length may be shorter than the tones: synthesize then cuts them, or wraps them when
    // the sound loops.
    out.length = r.number(doc, "", "length", end, 0.001f, kMaxLength);
    return out;
}

std::vector<int16_t> synthesize(const SoundRecipe& recipe) {
    const int rate = SoundRecipe::kSampleRate;
    // At least one sample, so the modulo below never divides by zero.
    const size_t total = std::max<size_t>(1, size_t(std::lround(double(recipe.length) * rate)));
    std::vector<float> mix(total, 0.0f);

    // A fixed non-zero seed makes the same recipe give the same samples. Noise tones share the
    // state, so each continues the sequence instead of repeating it.
    uint32_t noiseState = 0x9e3779b9u;
    for (const Tone& t : recipe.tones) {
        const size_t first = size_t(std::lround(double(t.at) * rate));
        const size_t count = size_t(std::lround(double(t.length) * rate));
        const double f0 = t.freq;
        const double f1 = t.freqEnd > 0 ? t.freqEnd : t.freq;
        // One-pole low-pass: turns white noise into a hiss or a rumble.
        const float alpha = t.lowpass > 0 ? float(1 - std::exp(-kTwoPi * double(t.lowpass) / rate)) : 1.0f;
        float filtered = 0;
        double phase = 0;
        for (size_t n = 0; n < count; ++n) {
            size_t idx = first + n;
            if (idx >= total) {
                // idx only grows, so the rest of the tone is past the end too.
                if (!recipe.loop) break;
                idx %= total;  // a looping clip wraps its tail into its start, so the seam is silent
            }
            const float time = float(n) / float(rate);
            // Runs from 0 at the first sample to 1 at the last. A one-sample tone would divide by
            // zero, hence the test.
            double k = count > 1 ? double(n) / double(count - 1) : 0.0;
            // Equal times give equal ratios: a sweep from 200 to 800 Hz passes 400 Hz halfway.
            double f = f0 * std::pow(f1 / f0, k);
            if (t.vibratoHz > 0) f *= 1.0 + t.vibratoDepth * std::sin(kTwoPi * t.vibratoHz * time);
            // Phase is summed step by step, so a changing frequency bends the wave without a jump.
            phase += f / rate;
            float s;
            if (t.wave == Wave::Noise) {
                // The three shifts are a xorshift step, which never reaches zero from a non-zero
                // state.
                noiseState ^= noiseState << 13;
                noiseState ^= noiseState >> 17;
                noiseState ^= noiseState << 5;
                s = float(noiseState) / 2147483648.0f - 1.0f;
            } else {
                s = waveSample(t.wave, phase, t.duty);
            }
            filtered += alpha * (s - filtered);
            mix[idx] += filtered * t.volume * envelope(t, time);
        }
    }

    std::vector<int16_t> out(total);
    for (size_t i = 0; i < total; ++i) {
        float v = mix[i] * recipe.gain;
        // Soft clip: chords that add up past full scale bend instead of crackling.
        // The knee at 0.5 keeps the curve and its slope continuous.
        const float a = std::fabs(v);
        // A mixed value of 1 becomes about 0.88. As tanh stays within 1, the result does not pass
        // full scale.
        if (a > 0.5f) v = std::copysign(0.5f + 0.5f * std::tanh((a - 0.5f) * 2.0f), v);
        out[i] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
    return out;
}

}  // namespace tb
