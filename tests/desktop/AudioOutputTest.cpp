// What the player hears: the engine's sources mirrored into OpenAL Soft, recorded through its
// file-writing output (the test program points OpenAL at a WAV file, see DesktopTestMain.cpp).
// Each case plays a steady tone and measures the loudest stretch of what was written.
#include "desktop/audio/AudioOutput.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Mono samples in -1..1 from a RIFF WAVE file (PCM 8/16/32-bit or 32-bit float). A header whose
// sizes were never filled in (the writer did not finish) still yields what was written.
std::vector<float> readWave(const std::string& path, int& rate, int& channels) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out;
    rate = channels = 0;
    // The size check comes first because both tags sit in the first 12 bytes. A missing, short or
    // foreign file gives no samples and leaves rate at 0, which is how callers notice it.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return out;
    // Bytes are joined low byte first, so 0x44 0xAC reads as 0xAC44, or 44100. The cast to uint8_t
    // stops a negative char from spreading its sign over the upper bits.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    int format = 0, bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            format = int(u16(body));
            channels = int(u16(body + 2));
            rate = int(u32(body + 4));
            bits = int(u16(body + 14));
            // The real format code then opens the sub-format GUID, 24 bytes into the chunk.
            // Without it, float samples would be decoded as integers.
            if (format == 0xFFFE && size >= 26) format = int(u16(body + 24));  // extensible
        } else if (id == "data") {
            // Taking the bytes that remain also keeps the frame loop inside the buffer.
            if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
            // This is 0 when no format chunk came before the data, and the loop below could not
            // advance on that.
            const int frameBytes = channels * bits / 8;
            if (frameBytes <= 0) return out;
            // A frame cut off at the end of the data is dropped.
            for (size_t f = body; f + size_t(frameBytes) <= body + size; f += size_t(frameBytes)) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const size_t s = f + size_t(c * bits / 8);
                    float v = 0;
                    if (format == 3 && bits == 32) {
                        uint32_t raw = u32(s);
                        std::memcpy(&v, &raw, 4);
                    } else if (bits == 16) {
                        // Dividing by 2^15 maps -32768 to -1 and 32767 to just under 1.
                        v = float(int16_t(u16(s))) / 32768.0f;
                    } else if (bits == 32) {
                        v = float(int32_t(u32(s))) / 2147483648.0f;
                    } else if (bits == 8) {
                        // 8-bit WAVE samples are unsigned with silence at 128, so 0 becomes -1 and
                        // 255 about 0.99.
                        v = (float(uint8_t(bytes[s])) - 128.0f) / 128.0f;
                    }
                    sum += v;
                }
                // Averaging rather than adding keeps a tone that is equal in all channels at its
                // own level.
                out.push_back(sum / float(channels));
            }
            return out;
        }
        // Chunks are padded to an even length, so a 5-byte body moves the walk on by 6.
        at = body + size + (size & 1);
    }
    return out;
}

// RMS of the loudest 50 ms window.
double loudestRms(const std::vector<float>& s, int rate) {
    // At 22050 Hz this is 1102 samples. The floor of 1 keeps the window from being empty when the
    // rate is 0, so an empty recording returns 0 below.
    const size_t window = size_t(std::max(1, rate / 20));
    if (s.size() < window) return 0;
    double best = 0, sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        // The square that has just left the window is taken off, so the sum always covers the
        // latest window and one pass is enough.
        if (i >= window) sum -= double(s[i - window]) * s[i - window];
        // Windows that are not yet full are left out, since they would be divided by more samples
        // than they hold.
        if (i + 1 >= window) best = std::max(best, sum / double(window));
    }
    return std::sqrt(std::max(best, 0.0));
}

// Upward zero crossings per second over the loudest half second: the tone's frequency.
double frequency(const std::vector<float>& s, int rate) {
    const size_t span = size_t(rate / 2);
    size_t start = 0;
    double best = -1;
    // Candidate windows start 20 ms apart, 441 samples at 22050 Hz. The rate must be at least 50,
    // or the step would be 0.
    for (size_t i = 0; i + span <= s.size(); i += size_t(rate / 50)) {
        double e = 0;
        // Every eighth sample is enough to rank the windows by loudness; the crossings below are
        // counted on all of them.
        for (size_t j = i; j < i + span; j += 8) e += std::fabs(s[j]);
        if (e > best) best = e, start = i;
    }
    int crossings = 0;
    for (size_t j = start + 1; j < start + span && j < s.size(); ++j)
        if (s[j - 1] < 0 && s[j] >= 0) ++crossings;
    // The span is half a second, so 441 crossings mean 882 Hz. The result therefore moves in steps
    // of 2 Hz.
    return crossings * 2.0;
}

// A rate of 0 means no readable WAVE file was found, while written tells whether an output device
// was open at the end of the run.
struct Recording {
    std::vector<float> samples;
    int rate = 0;
    bool written = false;
};

struct AudioOut : ::testing::Test {
    tb::Engine engine;
    std::shared_ptr<const tb::AudioClip> tone;
    std::string waveFile;

    void SetUp() override {
        const char* file = std::getenv("TB_TEST_WAVE_FILE");
        if (!file) GTEST_SKIP() << "the test program did not set up OpenAL's file output";
        waveFile = file;
        tb::SoundRecipe r;
        tb::Tone t;
        t.wave = tb::Wave::Sine;
        // Shorter than the 0.9 s recordings, so the whole tone fits with some room for starting
        // up.
        t.length = 0.7f;
        t.freq = 441.0f;
        t.volume = 0.5f;
        t.attack = 0.01f;
        t.release = 0.01f;
        r.tones.push_back(t);
        r.length = 0.7f;
        tone = tb::AudioClips::add("test_tone", r);
        tb::AudioListener::setVolume(1.0f);
        tb::AudioListener::setPause(false);
    }
    // The listener's volume and pause are static, so a test that changed them would otherwise
    // affect the next one.
    void TearDown() override {
        tb::AudioOutput::shutdown();
        tb::AudioListener::setVolume(1.0f);
        tb::AudioListener::setPause(false);
    }

    // Nothing sounds until the test calls Play, because playing on awake is turned off.
    tb::AudioSource* source(float volume = 1.0f) {
        auto* s = engine.createObject("Speaker")->AddComponent<tb::AudioSource>();
        s->playOnAwake = false;
        s->clip = tone;
        s->volume = volume;
        return s;
    }

    // Runs real-time frames for `seconds`, mirroring the engine into OpenAL, then closes the
    // device so the file is complete, and reads it back.
    Recording record(double seconds, const std::function<void(int frame)>& eachFrame = {}) {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        auto last = start;
        for (int frame = 0; clock::now() - start < std::chrono::duration<double>(seconds); ++frame) {
            // The callback runs before the engine's frame and the sync, so a Play made in it is
            // mirrored in the same pass.
            if (eachFrame) eachFrame(frame);
            const auto now = clock::now();
            // The floor keeps the time step above zero when two clock readings are almost equal,
            // as on the first pass.
            engine.frame(std::max(1e-4f, std::chrono::duration<float>(now - last).count()));
            last = now;
            tb::AudioOutput::sync(engine);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Recording rec;
        // Asked before shutdown, so that it describes the device the run used.
        rec.written = tb::AudioOutput::hasDevice();
        tb::AudioOutput::shutdown();
        int channels = 0;
        rec.samples = readWave(waveFile, rec.rate, channels);
        return rec;
    }
};

// The clip's own level: the loudest window of its samples at full gain.
double clipRms(const tb::AudioClip& clip) {
    // The scale is the same as readWave uses for 16-bit data, so this level can be compared
    // directly with a recording's.
    std::vector<float> s;
    for (int16_t v : clip.samples()) s.push_back(float(v) / 32768.0f);
    return loudestRms(s, clip.sampleRate());
}

// The expected level is the source's volume times the listener's, or 0 when muted. Comparing with
// the clip's own level keeps the test independent of how loud the tone was made.
TEST_F(AudioOut, APlayedClipIsWrittenAtItsGain) {
    const double full = clipRms(*tone);
    ASSERT_GT(full, 0.3);  // a 0.5 sine: 0.35
    struct Case {
        const char* name;
        float volume;
        float listener;
        bool mute;
        double expected;  // fraction of the clip's own level
    };
    const Case cases[] = {
        {"full volume", 1.0f, 1.0f, false, 1.0},
        {"quarter volume", 0.25f, 1.0f, false, 0.25},
        {"listener at half", 1.0f, 0.5f, false, 0.5},
        {"both", 0.5f, 0.5f, false, 0.25},
        {"muted", 1.0f, 1.0f, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb::AudioSource* s = source(c.volume);
        s->mute = c.mute;
        tb::AudioListener::setVolume(c.listener);
        // Two frames are run and mirrored before the tone starts.
        Recording rec = record(0.9, [&](int frame) {
            if (frame == 2) s->Play();
        });
        ASSERT_TRUE(rec.written) << "OpenAL's file output did not open";
        ASSERT_GT(rec.rate, 0) << "no WAV file at " << waveFile;
        const double level = loudestRms(rec.samples, rec.rate);
        // With a clip level near 0.354 the margin is about 0.023, so the quarter cases must land
        // near 0.088 and the muted one below 0.023. The fixed 0.002 leaves room for small errors
        // near silence.
        EXPECT_NEAR(level, c.expected * full, 0.06 * full + 0.002) << "level " << level << " of " << full;
        // The cases share one engine, so this source is taken out before the next recording.
        s->object()->SetActive(false);
    }
}

TEST_F(AudioOut, PitchChangesTheToneAndPausingSilencesIt) {
    tb::AudioSource* s = source();
    s->pitch = 2.0f;
    // Double pitch halves the playing time. The fixture's 0.7 s tone would last only 0.35 s, less
    // than the half second that frequency() examines, while this one lasts 1 s.
    s->clip = tb::AudioClips::add("test_long_tone", [] {
        tb::SoundRecipe r;
        tb::Tone t;
        t.length = 2.0f;
        t.freq = 441.0f;
        t.volume = 0.5f;
        r.tones.push_back(t);
        r.length = 2.0f;
        return r;
    }());
    Recording high = record(0.9, [&](int frame) {
        if (frame == 1) s->Play();
    });
    ASSERT_GT(high.rate, 0);
    // 441 Hz at pitch 2 gives 882 Hz.
    EXPECT_NEAR(frequency(high.samples, high.rate), 882.0, 30.0);

    s->pitch = 1.0f;
    tb::AudioListener::setPause(true);
    Recording paused = record(0.6, [&](int frame) {
        if (frame == 1) s->Play();
    });
    EXPECT_LT(loudestRms(paused.samples, paused.rate), 0.002) << "a paused listener lets nothing through";
    EXPECT_TRUE(s->isPlaying()) << "pausing holds the source, it does not stop it";
}

TEST_F(AudioOut, StoppedAndDisabledSourcesLeaveTheOutput) {
    tb::AudioSource* looping = source();
    looping->loop = true;
    tb::AudioSource* other = source();
    looping->Play();
    other->Play();
    other->PlayOneShot(tone, 0.5f);
    // Voices are counted after a sync, because that is what carries the engine's state over to
    // OpenAL.
    tb::AudioOutput::sync(engine);
    ASSERT_TRUE(tb::AudioOutput::hasDevice());
    // One voice each for the looping clip, the other source's clip and its one-shot.
    EXPECT_EQ(tb::AudioOutput::voiceCount(), 3);
    // Stopping a source ends its one-shots as well as its clip, so the count falls from 3 to 1.
    other->Stop();
    tb::AudioOutput::sync(engine);
    EXPECT_EQ(tb::AudioOutput::voiceCount(), 1);
    // Disabling the component has to remove the voice even though the clip loops and would not end
    // by itself.
    looping->setEnabled(false);
    tb::AudioOutput::sync(engine);
    EXPECT_EQ(tb::AudioOutput::voiceCount(), 0);

    // Once silent, the written file stays silent.
    Recording after = record(0.3);
    EXPECT_LT(loudestRms(after.samples, after.rate), 0.002);
}

}  // namespace
