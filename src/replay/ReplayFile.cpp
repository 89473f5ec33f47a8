/*
 * Turns a RunRecording into the bytes of a replay file and back, checking what it reads before
 * handing it over. The file is a 16-byte lead, a JSON header, a body length, the binary body and
 * an FNV-1a checksum. Each put function has a reading partner that must take the same fields in
 * the same order, as the body carries no field names. decode goes from the outside in: lead,
 * lengths, checksum, header, then body. readHeader stops after the header, and write goes through
 * a temporary file.
 */
#include "replay/ReplayFile.hpp"

#include "platform/core/SafeFile.hpp"
#include "platform/scene/JsonText.hpp"
#include "replay/Bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace tb {

namespace fs = std::filesystem;
using bytes::Reader;

namespace {

constexpr char kMark[8] = {'T', 'B', 'R', 'E', 'P', 'L', 'A', 'Y'};
// The header text starts at this offset, 16.
constexpr size_t kLead = 8 + 4 + 4;  // mark, version, header length
// These two bounds apply on reading; encode writes the numbers as they are.
constexpr double kMaxSeconds = 1e9;
constexpr float kMaxCoordinate = 1e6f;

// ---- the header

std::string hex64(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    // Starts as sixteen zeros and is filled from the last digit, so the length is fixed: 0x1f
    // becomes 000000000000001f. As text, the 64 bits survive JSON readers that keep numbers as
    // doubles.
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
    return s;
}

bool parseHex64(const std::string& s, std::uint64_t& v) {
    // Accepts just the form hex64 writes, sixteen lower-case digits; capitals are refused.
    if (s.size() != 16) return false;
    v = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        // Shifts the earlier digits up by four bits: after '1', an 'f' makes 1 * 16 + 15 = 31.
        v = v << 4 | std::uint64_t(d);
    }
    return true;
}

std::string headerText(const RunHeader& h) {
    nlohmann::json j;
    j["game"] = "townbus";
    j["gameVersion"] = h.gameVersion;
    j["content"] = hex64(h.contentHash);
    j["mode"] = h.mode;
    j["level"] = h.level;
    j["bus"] = h.bus;
    j["seed"] = hex64(h.seed);
    j["finished"] = h.finished;
    j["completionSeconds"] = h.completionSeconds;
    j["clockSeconds"] = h.clockSeconds;
    j["frames"] = h.frames;
    j["window"] = h.window;
    j["recordedAt"] = h.recordedAt;
    // dump throws on text that is not valid UTF-8, so the header's strings have to be. A
    // completionSeconds that is not finite is written as null, which readHeaderJson refuses.
    return j.dump();
}

bool readHeaderJson(std::string_view text, RunHeader& h, std::string& why) {
    nlohmann::json j;
    JsonTextError e;
    if (!parseJsonText(text, j, e, 4)) {
        why = "its header is not readable (" + e.where() + ")";
        return false;
    }
    // The key is tested before the lookup because operator[] on a non-const object would insert a
    // missing one.
    if (!j.is_object() || !j.contains("game") || j["game"] != "townbus") {
        why = "its header is not a Town Bus run's";
        return false;
    }
    // The three helpers below share a pattern: look the key up without inserting it, check type
    // and range, and leave the reason in why on failure. The limit here is in bytes.
    auto text_ = [&](const char* key, std::string& out, size_t max) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > max) {
            why = std::string("its header's \"") + key + "\" is missing or not a short text";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    auto whole = [&](const char* key, long long lo, long long hi, long long& out) {
        auto it = j.find(key);
        // The type is tested first, since get would quietly cut a fraction: 3.0 is refused
        // although its value is whole.
        if (it == j.end() || !it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
            why = std::string("its header's \"") + key + "\" is missing or not a whole number from " +
                std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        out = it->get<long long>();
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean()) {
            why = std::string("its header's \"") + key + "\" is missing or not true or false";
            return false;
        }
        out = it->get<bool>();
        return true;
    };
    std::string content, seed;
    long long mode = 0, level = 0, bus = 0, clock = 0, frames = 0;
    // Evaluation stops at the first bad field, so why names that one. Fields read before it have
    // already been stored in h, so h may be half filled when this returns false.
    if (!text_("gameVersion", h.gameVersion, 64) || !text_("content", content, 16) || !text_("seed", seed, 16) ||
        !text_("recordedAt", h.recordedAt, 64) || !whole("mode", 0, 2, mode) || !whole("level", 0, 999, level) ||
        !whole("bus", 0, 999, bus) || !whole("clockSeconds", 0, 1'000'000'000, clock) ||
        !whole("frames", 0, ReplayFile::kMaxFrames, frames) || !flag("finished", h.finished) ||
        !flag("window", h.window))
        return false;
    // The length limit of 16 above only rules out longer texts; shorter ones and wrong digits are
    // caught here.
    if (!parseHex64(content, h.contentHash) || !parseHex64(seed, h.seed)) {
        why = "its header's content mark or seed is not 16 hexadecimal digits";
        return false;
    }
    auto secs = j.find("completionSeconds");
    if (secs == j.end() || !secs->is_number() || !std::isfinite(secs->get<double>()) || secs->get<double>() < 0 ||
        secs->get<double>() > kMaxSeconds) {
        why = "its header's \"completionSeconds\" is missing or out of range";
        return false;
    }
    h.completionSeconds = secs->get<double>();
    // The ranges checked above fit an int, so these conversions lose nothing.
    h.mode = int(mode);
    h.level = int(level);
    h.bus = int(bus);
    h.clockSeconds = int(clock);
    h.frames = frames;
    return true;
}

// Checks the fixed lead and that the whole header is present. It works on a full file as well as
// on the prefix that readHeader loads.
bool readLead(const std::string& data, std::uint32_t& headerLength, std::string& why) {
    if (data.size() < 8 || std::memcmp(data.data(), kMark, 8) != 0) {
        why = "it is not a Town Bus replay (it does not begin with the TBREPLAY mark)";
        return false;
    }
    Reader r(data, 8, data.size());
    std::uint32_t version = 0;
    if (!r.u32(version) || !r.u32(headerLength)) {
        why = "it is cut short before its header";
        return false;
    }
    // Tested before the header length is used, so a file of another format is reported as such and
    // not as damaged.
    if (version != ReplayFile::kVersion) {
        why = "it was written in replay format " + std::to_string(version) + "; this game reads format " +
            std::to_string(ReplayFile::kVersion);
        return false;
    }
    // Bounds the length before it is added to kLead and before the header is parsed.
    if (headerLength > ReplayFile::kMaxHeaderBytes) {
        why = "its header is " + std::to_string(headerLength) + " bytes, more than the " +
            std::to_string(ReplayFile::kMaxHeaderBytes) + " allowed";
        return false;
    }
    if (data.size() < kLead + headerLength) {
        why = "it is cut short inside its header";
        return false;
    }
    return true;
}

// ---- the body

void putPose(std::string& out, const RunPose& p) {
    // Position first, then the rotation as x, y, z, w; readPose depends on this order.
    bytes::putF32(out, p.position.x);
    bytes::putF32(out, p.position.y);
    bytes::putF32(out, p.position.z);
    bytes::putF32(out, p.rotation.x);
    bytes::putF32(out, p.rotation.y);
    bytes::putF32(out, p.rotation.z);
    bytes::putF32(out, p.rotation.w);
}

bool readPose(Reader& r, RunPose& p) {
    // Stops at the first bad number, with the reason kept in the Reader. The parts of a unit
    // quaternion lie between -1 and 1, so the bound of 2 lets them through with room for rounding.
    // The rotation is not normalised here.
    return r.real(p.position.x, kMaxCoordinate, "a position") && r.real(p.position.y, kMaxCoordinate, "a position") &&
        r.real(p.position.z, kMaxCoordinate, "a position") && r.real(p.rotation.x, 2.0f, "a rotation") &&
        r.real(p.rotation.y, 2.0f, "a rotation") && r.real(p.rotation.z, 2.0f, "a rotation") &&
        r.real(p.rotation.w, 2.0f, "a rotation");
}

void putTime(std::string& out, const TimeState& t, double accumulator) {
    bytes::putF32(out, t.timeScale);
    bytes::putF32(out, t.deltaTime);
    bytes::putF32(out, t.unscaledDeltaTime);
    bytes::putF64(out, t.time);
    bytes::putF64(out, t.unscaledTime);
    bytes::putF64(out, t.fixedTime);
    bytes::putF32(out, t.fixedDeltaTime);
    bytes::putF32(out, t.maximumDeltaTime);
    // Clamped because a negative int turned unsigned would become a huge count: -1 would be 2^64 -
    // 1.
    bytes::putVar(out, std::uint64_t(std::max(t.maxStepsPerFrame, 0)));
    bytes::putSVar(out, t.frameCount);
    bytes::putF64(out, accumulator);
}

bool readTime(Reader& r, TimeState& t, double& accumulator) {
    std::uint64_t steps = 0;
    std::int64_t frames = 0;
    // The reads follow one another without a check; failed() below tells whether one of them went
    // wrong.
    r.real(t.timeScale, 100.0f, "the time scale");
    r.real(t.deltaTime, 100.0f, "the frame time");
    r.real(t.unscaledDeltaTime, 100.0f, "the frame time");
    r.real64(t.time, kMaxSeconds, "the game time");
    r.real64(t.unscaledTime, kMaxSeconds, "the real time");
    r.real64(t.fixedTime, kMaxSeconds, "the physics time");
    r.real(t.fixedDeltaTime, 1.0f, "the physics step");
    r.real(t.maximumDeltaTime, 10.0f, "the longest frame");
    r.count(steps, 1000, "the physics steps a frame");
    r.svar(frames);
    r.real64(accumulator, 10.0, "the physics time gathered");
    if (r.failed()) return false;
    // The bounds above let negative numbers through, so the sign is tested here. The physics step
    // and the longest frame may not be zero either, while a time scale of 0, a stopped game, is
    // valid.
    if (t.timeScale < 0 || t.fixedDeltaTime <= 0 || t.maximumDeltaTime <= 0 || frames < 0 || accumulator < 0)
        return r.fail("its clock is not one the game can run");
    t.maxStepsPerFrame = int(steps);
    t.frameCount = frames;
    return true;
}

void putStart(std::string& out, const RunStart& s) {
    putTime(out, s.time, s.fixedAccumulator);
    bytes::putVar(out, s.prefs.size());
    // Written in the order they are held. readStart demands strictly rising keys, so prefs has to
    // be sorted and free of duplicates before it gets here.
    for (const auto& [key, value] : s.prefs) {
        bytes::putStr(out, key);
        // The variant's index is the type byte: 0 for a whole number, 1 for a float, 2 for a text.
        // Reordering the variant's alternatives would therefore change the file format.
        bytes::putU8(out, std::uint8_t(value.index()));
        if (auto* i = std::get_if<std::int32_t>(&value)) bytes::putSVar(out, *i);
        else if (auto* f = std::get_if<float>(&value)) bytes::putF32(out, *f);
        else bytes::putStr(out, std::get<std::string>(value));
    }
    // One bit per flag: randomMode with passengerPicked gives 1 + 4 = 5.
    std::uint8_t flags = std::uint8_t((s.randomMode ? 1 : 0) | (s.gameCompleted ? 2 : 0) | (s.passengerPicked ? 4 : 0) |
                                      (s.nextLevel ? 8 : 0));
    bytes::putU8(out, flags);
    bytes::putSVar(out, s.noPassengers);
    bytes::putF32(out, s.currentTimeScale);
    bytes::putVar(out, std::uint64_t(std::max(s.mobileController, 0)));
    bytes::putF32(out, s.touchGas);
    bytes::putF32(out, s.touchBrake);
    bytes::putF32(out, s.touchSteer);
    bytes::putStr(out, s.deviceModel);
    bytes::putSVar(out, s.deviceMemory);
    // A mark byte says whether the level follows, so a missing level stays distinct from a level
    // of 0.
    bytes::putU8(out, s.apiLevel ? 1 : 0);
    if (s.apiLevel) bytes::putSVar(out, *s.apiLevel);
    bytes::putVar(out, std::uint64_t(std::max(s.reachability, 0)));
    bytes::putVar(out, s.adSlots.size());
    for (const AdSlotState& a : s.adSlots) {
        bytes::putVar(out, std::uint64_t(std::max(a.format, 0)));
        bytes::putStr(out, a.unit);
        bytes::putU8(out, a.loaded ? 1 : 0);
        bytes::putVar(out, std::uint64_t(std::max(a.creative, 0)));
    }
    bytes::putU8(out, s.adManager ? 1 : 0);
    bytes::putVar(out, s.keptRoots.size());
    for (const std::string& name : s.keptRoots) bytes::putStr(out, name);
}

bool readInt32(Reader& r, int& v, long long lo, long long hi, const char* what) {
    std::int64_t x = 0;
    if (!r.svar(x)) return false;
    // Compared while still 64 bits wide; after narrowing, a value out of range could look valid.
    if (x < lo || x > hi) return r.fail(std::string(what) + " is out of range");
    v = int(x);
    return true;
}

bool readStart(Reader& r, RunStart& s) {
    // Fills s as it goes, so after a false return its contents are incomplete; decode reads into a
    // recording of its own for that reason.
    if (!readTime(r, s.time, s.fixedAccumulator)) return false;
    std::uint64_t n = 0;
    if (!r.count(n, ReplayFile::kMaxPrefs, "the number of saved values")) return false;
    s.prefs.clear();
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string key;
        std::uint8_t type = 0;
        if (!r.str(key, ReplayFile::kMaxPrefKey, "a saved key's length") || !r.u8(type)) return false;
        // Keys must rise strictly, which also refuses duplicates: a, b passes, while b, a and a, a
        // fail. The first key has nothing before it to compare with.
        if (!s.prefs.empty() && key <= s.prefs.back().first) return r.fail("its saved values are not in key order");
        if (type == 0) {
            int v = 0;
            if (!readInt32(r, v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                           "a saved whole number"))
                return false;
            s.prefs.emplace_back(key, std::int32_t(v));
        } else if (type == 1) {
            float f = 0;
            if (!r.f32(f)) return false;  // the store keeps whatever float it was given
            s.prefs.emplace_back(key, f);
        } else if (type == 2) {
            std::string text;
            if (!r.str(text, ReplayFile::kMaxPrefText, "a saved text's length")) return false;
            s.prefs.emplace_back(key, std::move(text));
        } else {
            return r.fail("a saved value has a type the game does not know");
        }
    }
    std::uint8_t flags = 0;
    // From here on most reads are not checked one by one; the final return reports a failure among
    // them.
    r.u8(flags);
    // 15 is 1 + 2 + 4 + 8, the four known bits; a higher bit means the byte was not written by
    // putStart.
    if (flags & ~15) return r.fail("the game's flags hold bits it does not know");
    s.randomMode = flags & 1;
    s.gameCompleted = flags & 2;
    s.passengerPicked = flags & 4;
    s.nextLevel = flags & 8;
    readInt32(r, s.noPassengers, -1000, 1000, "the passenger count");
    r.real(s.currentTimeScale, 100.0f, "the time scale to resume");
    std::uint64_t v = 0;
    r.count(v, 1, "the control scheme");
    s.mobileController = int(v);
    r.real(s.touchGas, 1.0f, "the on-screen gas");
    r.real(s.touchBrake, 1.0f, "the on-screen brake");
    r.real(s.touchSteer, 1.0f, "the on-screen steering");
    r.str(s.deviceModel, 256, "the device model's length");
    readInt32(r, s.deviceMemory, -1, 1 << 30, "the device memory");
    std::uint8_t hasApi = 0;
    r.u8(hasApi);
    if (hasApi > 1) return r.fail("the Android level's mark is unknown");
    // Cleared first, so a level already held in s does not remain when the file has none.
    s.apiLevel.reset();
    if (hasApi) {
        int api = 0;
        readInt32(r, api, -1'000'000, 1'000'000, "the Android level");
        s.apiLevel = api;
    }
    r.count(v, 16, "the network reachability");
    s.reachability = int(v);
    std::uint64_t slots = 0;
    r.count(slots, ReplayFile::kMaxAdSlots, "the number of ads");
    s.adSlots.clear();
    // Testing failed() in the loop ends it at the first bad entry instead of running through the
    // stated count.
    for (std::uint64_t i = 0; i < slots && !r.failed(); ++i) {
        AdSlotState a;
        std::uint64_t format = 0, creative = 0;
        std::uint8_t loaded = 0;
        r.count(format, 2, "an ad's format");
        r.str(a.unit, 256, "an ad unit's length");
        r.u8(loaded);
        r.count(creative, 1000, "an ad's picture");
        a.format = int(format);
        a.loaded = loaded != 0;
        a.creative = int(creative);
        s.adSlots.push_back(std::move(a));
    }
    std::uint8_t manager = 0;
    r.u8(manager);
    // Only 0 and 1 are known; another value suggests the reading has lost its place.
    if (manager > 1) return r.fail("the ad manager's mark is unknown");
    s.adManager = manager == 1;
    std::uint64_t roots = 0;
    r.count(roots, 256, "the number of lasting objects");
    s.keptRoots.clear();
    for (std::uint64_t i = 0; i < roots && !r.failed(); ++i) {
        std::string name;
        r.str(name, 256, "a lasting object's name");
        s.keptRoots.push_back(std::move(name));
    }
    return !r.failed();
}

void putAdEvent(std::string& out, const AdEvent& e) {
    // Negative numbers are written as 0, since the unsigned form has no sign. code and value go
    // through the signed form and keep theirs.
    bytes::putVar(out, std::uint64_t(std::max(e.frame, 0LL)));
    bytes::putVar(out, std::uint64_t(std::max(e.kind, 0)));
    bytes::putVar(out, std::uint64_t(std::max(e.format, 0)));
    bytes::putStr(out, e.unit);
    bytes::putVar(out, std::uint64_t(std::max(e.ordinal, 0)));
    bytes::putVar(out, std::uint64_t(std::max(e.creative, 0)));
    bytes::putSVar(out, e.code);
    bytes::putSVar(out, e.value);
    bytes::putStr(out, e.message);
}

bool readAdEvent(Reader& r, AdEvent& e, long long frames) {
    std::uint64_t frame = 0, kind = 0, format = 0, ordinal = 0, creative = 0;
    std::int64_t code = 0, value = 0;
    // Read without a limit here, because its bound is the run's frame count, tested below.
    r.var(frame);
    r.count(kind, 16, "an ad event's kind");
    r.count(format, 2, "an ad event's format");
    r.str(e.unit, 256, "an ad unit's length");
    r.count(ordinal, 64, "an ad's place");
    r.count(creative, 1000, "an ad's picture");
    r.svar(code);
    r.svar(value);
    r.str(e.message, 1024, "an ad message's length");
    if (r.failed()) return false;
    // Frames count from 0, so a run of 100 frames allows 0 to 99, and a run without frames allows
    // no ad events.
    if (frame >= std::uint64_t(std::max(frames, 0LL))) return r.fail("an ad event lies after the run's last frame");
    // Tested on the 64-bit value, before the conversion to int below.
    if (code < -100000 || code > 100000) return r.fail("an ad error code is out of range");
    e.frame = (long long)frame;
    e.kind = int(kind);
    e.format = int(format);
    e.ordinal = int(ordinal);
    e.creative = int(creative);
    e.code = int(code);
    e.value = value;
    return true;
}

// Reads the parts in the order encode writes them. run.header must be filled in already, as its
// frame count is compared with the body's.
bool readBody(const std::string& data, size_t begin, size_t end, RunRecording& run, std::string& why) {
    Reader r(data, begin, end);
    if (!readStart(r, run.start)) {
        why = "its start is broken: " + r.why();
        return false;
    }
    std::uint64_t frameCount = 0, frameBytes = 0;
    if (!r.count(frameCount, std::uint64_t(ReplayFile::kMaxFrames), "the number of frames") ||
        !r.count(frameBytes, r.left(), "the frames' length")) {
        why = "its frames are broken: " + r.why();
        return false;
    }
    // frameBytes was limited to the bytes left, so this copy stays inside the body.
    run.frameBytes.assign(data, r.pos(), size_t(frameBytes));
    // A second Reader picks up behind the frame bytes, which r itself does not step over.
    Reader skip(data, r.pos() + size_t(frameBytes), end);
    // Every frame is read once here, so a replay never meets a broken one half-way.
    {
        FrameReader frames(run.frameBytes);
        RunFrame f;
        while (frames.next(f)) {}
        if (!frames.error().empty()) {
            why = "its frames are broken: " + frames.error();
            return false;
        }
        // Both must hold: no bytes left after the last frame, and as many frames decoded as the
        // body states.
        if (!frames.atEnd() || (long long)frameCount != frames.read()) {
            why = "its frames are broken: " + std::to_string(frames.read()) + " frames where it says " +
                std::to_string(frameCount);
            return false;
        }
    }
    // encode writes the count into the header and the body, so the two must agree.
    if ((long long)frameCount != run.header.frames) {
        why = "it holds " + std::to_string(frameCount) + " frames where its header says " +
            std::to_string(run.header.frames);
        return false;
    }
    std::uint64_t n = 0;
    skip.count(n, ReplayFile::kMaxPoses, "the number of poses");
    run.poses.clear();
    for (std::uint64_t i = 0; i < n && !skip.failed(); ++i) {
        PoseSample p;
        skip.real(p.t, float(kMaxSeconds), "a pose's time");
        readPose(skip, p.pose);
        // Equal times are allowed, earlier ones are not: 1.0, 1.0, 1.5 passes and 1.0, 0.9 fails.
        // GhostRun::poseAt searches the poses by halves and relies on this order.
        if (!skip.failed() && (p.t < 0 || (!run.poses.empty() && p.t < run.poses.back().t)))
            skip.fail("its poses are not in time order");
        run.poses.push_back(p);
    }
    skip.count(n, ReplayFile::kMaxSplits, "the number of checkpoint times");
    run.splits.clear();
    for (std::uint64_t i = 0; i < n && !skip.failed(); ++i) {
        double t = 0;
        skip.real64(t, kMaxSeconds, "a checkpoint time");
        // The same rule as for poses: not negative and never earlier than the time before.
        if (!skip.failed() && (t < 0 || (!run.splits.empty() && t < run.splits.back())))
            skip.fail("its checkpoint times are not in order");
        run.splits.push_back(t);
    }
    std::int64_t endFrame = 0;
    skip.svar(endFrame);
    readPose(skip, run.end.pose);
    skip.real64(run.end.gameTime, kMaxSeconds, "the end's game time");
    skip.real(run.end.clock, float(kMaxSeconds), "the end's level clock");
    // -1 is accepted besides the real frames 0 to frameCount - 1. With no frames, -1 is the only
    // value that passes.
    if (!skip.failed() && (endFrame < -1 || endFrame >= (std::int64_t)frameCount))
        skip.fail("its end lies outside its frames");
    run.end.frame = endFrame;
    skip.count(n, ReplayFile::kMaxAdEvents, "the number of ad events");
    run.adEvents.clear();
    for (std::uint64_t i = 0; i < n && !skip.failed(); ++i) {
        AdEvent e;
        if (readAdEvent(skip, e, (long long)frameCount)) {
            // Several events may share a frame, but frames may not go back, because
            // AdTapePlayer::seek only moves forward.
            if (!run.adEvents.empty() && e.frame < run.adEvents.back().frame)
                skip.fail("its ad events are not in order");
            run.adEvents.push_back(std::move(e));
        }
    }
    if (skip.failed()) {
        why = "its body is broken: " + skip.why();
        return false;
    }
    // Left-over bytes mean the parts and the stated body length disagree, even though no single
    // read failed.
    if (!skip.atEnd()) {
        why = "its body holds " + std::to_string(skip.left()) + " bytes more than its parts";
        return false;
    }
    return true;
}

std::string withFile(const fs::path& file, const std::string& why) { return file.string() + ": " + why; }

}  // namespace

// Does not check the recording against the limits decode applies. The frame count, the sorted keys
// and the time order must be right beforehand, or the result cannot be read back.
std::string ReplayFile::encode(const RunRecording& run) {
    std::string out(kMark, 8);
    const std::string header = headerText(run.header);
    bytes::putU32(out, kVersion);
    bytes::putU32(out, std::uint32_t(header.size()));
    out += header;
    // Built apart from out because its length has to be written in front of it.
    std::string body;
    putStart(body, run.start);
    bytes::putVar(body, std::uint64_t(run.header.frames));
    bytes::putVar(body, run.frameBytes.size());
    body += run.frameBytes;
    bytes::putVar(body, run.poses.size());
    for (const PoseSample& p : run.poses) {
        bytes::putF32(body, p.t);
        putPose(body, p.pose);
    }
    bytes::putVar(body, run.splits.size());
    for (double t : run.splits) bytes::putF64(body, t);
    bytes::putSVar(body, run.end.frame);
    putPose(body, run.end.pose);
    bytes::putF64(body, run.end.gameTime);
    bytes::putF32(body, run.end.clock);
    bytes::putVar(body, run.adEvents.size());
    for (const AdEvent& e : run.adEvents) putAdEvent(body, e);
    bytes::putU32(out, std::uint32_t(body.size()));
    out += body;
    // The hash is worked out before putU64 appends it, so it covers everything from the mark to
    // the body's last byte and not itself.
    bytes::putU64(out, bytes::fnv1a(out));
    return out;
}

// Needs only the beginning of a file and looks at neither body nor checksum, so success says
// nothing about the rest. On failure out may be partly overwritten.
bool ReplayFile::decodeHeader(const std::string& prefix, RunHeader& out, std::string& why) {
    std::uint32_t headerLength = 0;
    if (!readLead(prefix, headerLength, why)) return false;
    return readHeaderJson(std::string_view(prefix).substr(kLead, headerLength), out, why);
}

// Leaves out untouched unless the whole file passes. For a header of 300 bytes and a body of 5000,
// the body length sits at 316, the body runs from 320 to 5320, and the file must end at 5328.
bool ReplayFile::decode(const std::string& data, RunRecording& out, std::string& why) {
    if (data.size() > kMaxFileBytes) {
        why = "it is more than the " + std::to_string(kMaxFileBytes) + " bytes a replay may be";
        return false;
    }
    std::uint32_t headerLength = 0;
    if (!readLead(data, headerLength, why)) return false;
    Reader r(data, kLead + headerLength, data.size());
    std::uint32_t bodyLength = 0;
    // Widened to 64 bits before the 8 checksum bytes are added, so a length near 2^32 cannot wrap
    // round to a small one.
    if (!r.u32(bodyLength) || r.left() < std::uint64_t(bodyLength) + 8) {
        why = "it is cut short: it ends before its body and checksum do";
        return false;
    }
    const size_t bodyBegin = r.pos(), bodyEnd = bodyBegin + bodyLength;
    // The check above ensured at least this many bytes, so the difference in the message cannot go
    // below zero.
    if (data.size() != bodyEnd + 8) {
        why = "it has " + std::to_string(data.size() - bodyEnd - 8) + " bytes after its end";
        return false;
    }
    Reader tail(data, bodyEnd, data.size());
    std::uint64_t sum = 0;
    tail.u64(sum);
    // Compared before the header and body are parsed, so ordinary damage is reported as such and
    // not as some odd field.
    if (sum != bytes::fnv1a(std::string_view(data).substr(0, bodyEnd))) {
        why = "its checksum does not match: the file is damaged";
        return false;
    }
    RunRecording run;
    if (!readHeaderJson(std::string_view(data).substr(kLead, headerLength), run.header, why)) return false;
    if (!readBody(data, bodyBegin, bodyEnd, run, why)) return false;
    out = std::move(run);
    return true;
}

bool ReplayFile::read(const fs::path& file, RunRecording& out, std::string& error) {
    std::string data, why;
    // The size limit is handed to the reading itself, and decode tests it again for callers that
    // bring their own bytes.
    if (readRegularFile(file, kMaxFileBytes, data, why) != ReadResult::Ok) {
        error = withFile(file, why);
        return false;
    }
    if (!decode(data, out, why)) {
        error = withFile(file, why);
        return false;
    }
    return true;
}

bool ReplayFile::readHeader(const fs::path& file, RunHeader& out, std::string& error) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. The fstat below then refuses
    // both.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = withFile(file, std::string("cannot open it: ") + std::strerror(errno));
        return false;
    }
    struct stat st {};
    // Asked of the open descriptor, so the answer concerns the very file read below, even if the
    // path is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = withFile(file, "it is not a regular file");
        return false;
    }
    // Room for the lead and the longest header allowed, so a valid header fits whatever the size
    // of the body.
    std::string prefix(kLead + kMaxHeaderBytes, '\0');
    size_t got = 0;
    // read may deliver less than asked, so it is repeated until the buffer is full or the file
    // ends. An interrupted call is tried again.
    while (got < prefix.size()) {
        const ssize_t n = ::read(fd, prefix.data() + got, prefix.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // A short file is normal here. Cutting the buffer to what arrived lets readLead notice a
    // header that is incomplete.
    prefix.resize(got);
    std::string why;
    if (!decodeHeader(prefix, out, why)) {
        error = withFile(file, why);
        return false;
    }
    return true;
}

bool ReplayFile::write(const fs::path& file, const RunRecording& run, std::string& error) {
    std::error_code ec;
    // symlink_status looks at a link itself and not at its target, so a link is refused. A path
    // with nothing there passes and is created.
    const auto st = fs::symlink_status(file, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        error = withFile(file, "is not a replay file of the game's (a link or not a file); it is left as it is");
        return false;
    }
    const std::string data = encode(run);
    // In the same folder as the target, so the rename stays within one file system and swaps the
    // file in one step: a reader finds the old run or the new one, not half of one. A leftover of
    // that name is removed first because O_EXCL refuses to open an existing file.
    const fs::path tmp = file.string() + ".tmp";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = withFile(tmp, std::string("cannot create it: ") + std::strerror(errno));
        return false;
    }
    bool ok = true;
    // write may take only part of the data, so done counts what has gone out and the loop
    // continues from there.
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    // The data is forced to disk before the rename; otherwise a crash could leave the final name
    // on a file with missing contents.
    ok = ok && ::fsync(fd) == 0;
    // Kept now because close may change errno.
    const int err = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        // If ok still holds, it was the rename that failed and errno is its own; otherwise the
        // earlier value is used.
        const int saved = ok ? errno : err;
        ::unlink(tmp.c_str());
        error = withFile(file, std::string("cannot write it: ") + std::strerror(saved));
        return false;
    }
    // A bare file name has no parent path, so the current folder stands for it.
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder makes the rename itself last through a crash. This is an extra: if the
    // folder cannot be opened, the write still counts as done.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace tb
