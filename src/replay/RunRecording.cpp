/*
 * Packs a run's frames into bytes and unpacks them again, storing only what changed.
 * FrameWriter::add() compares a frame with the one before, writes a mask of the parts that differ
 * and then those parts; FrameReader::next() lays the parts it finds over its own copy of the last
 * frame and hands out the whole. Both sides keep that last frame and a growing table of key names,
 * so frames must be read from the first onward, and the order and width of the fields must change
 * in both methods together. Values are checked against limits as they are read.
 */
#include "replay/RunRecording.hpp"

#include "replay/Bytes.hpp"

#include <cstring>

namespace tb {

namespace {

// What a frame holds beside its mask byte, in this order.
enum : std::uint8_t {
    // A frame where only the time step and the keys changed has mask 1 + 2 = 3; with a tap as well
    // it is 131, followed by a second mask of 2. A later frame equal to the one before it is a
    // single 0 byte.
    kDt = 1,
    kKeys = 2,
    kMouse = 4,
    kTouches = 8,
    kAnalog = 16,
    kKeyAxes = 32,
    kScreen = 64,
    kMore = 128,  // a second mask byte follows
};
enum : std::uint8_t {
    kDrive = 1,
    kTaps = 2,
};

// Compares the bits, not the values: 0.0 and -0.0 count as different, so the exact input is kept,
// and a NaN equals its own copy, where == would mark it as changed in every frame.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameVec(const glm::vec2& a, const glm::vec2& b) { return sameFloat(a.x, b.x) && sameFloat(a.y, b.y); }

bool sameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Touch &x = a[i], &y = b[i];
        if (x.fingerId != y.fingerId || !sameVec(x.position, y.position) ||
            !sameVec(x.deltaPosition, y.deltaPosition) || x.phase != y.phase || x.fromMouse != y.fromMouse)
            return false;
    }
    return true;
}

bool sameAnalog(const std::vector<InputSnapshot::Analog>& a, const std::vector<InputSnapshot::Analog>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameFloat(a[i].value, b[i].value)) return false;
    return true;
}

bool sameMouse(const InputSnapshot& a, const InputSnapshot& b) {
    return a.mouse == b.mouse && sameVec(a.mousePosition, b.mousePosition) && sameVec(a.mouseDelta, b.mouseDelta) &&
        sameVec(a.scroll, b.scroll) && a.mousePresent == b.mousePresent;
}

bool sameAxes(const InputSnapshot& a, const InputSnapshot& b) {
    for (size_t i = 0; i < 2; ++i)
        if (!sameFloat(a.keyAxis[i], b.keyAxis[i]) || !sameFloat(a.keyAxisRaw[i], b.keyAxisRaw[i])) return false;
    return true;
}

// Having no scripted drive is a state of its own, distinct from a drive with its controls at 0.
bool sameDrive(const std::optional<ScriptedDrive>& a, const std::optional<ScriptedDrive>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return sameFloat(a->throttle, b->throttle) && sameFloat(a->steer, b->steer) && sameFloat(a->brake, b->brake) &&
        a->steerByKeys == b->steerByKeys;
}

void putVec(std::string& out, const glm::vec2& v) {
    bytes::putF32(out, v.x);
    bytes::putF32(out, v.y);
}

bool readVec(bytes::Reader& r, glm::vec2& v, const char* what) {
    return r.real(v.x, RunLimits::kMaxCoordinate, what) && r.real(v.y, RunLimits::kMaxCoordinate, what);
}

}  // namespace

bool RunPose::sameBits(const RunPose& o) const {
    return std::memcmp(&position, &o.position, sizeof position) == 0 &&
        std::memcmp(&rotation, &o.rotation, sizeof rotation) == 0;
}

// Gives a key its place in the table, adding it at the end if it is new. Places are never reused
// or reordered, because the reader builds the same table from the order in which names first
// appear.
int FrameWriter::keyIndex(const std::string& name, bool& isNew) {
    for (size_t i = 0; i < keyNames_.size(); ++i)
        if (keyNames_[i] == name) {
            isNew = false;
            return int(i);
        }
    isNew = true;
    keyNames_.push_back(name);
    return int(keyNames_.size() - 1);
}

void FrameWriter::add(const RunFrame& f, std::string& out) {
    const InputSnapshot &in = f.input, &was = last_.input;
    std::uint8_t mask = 0, more = 0;
    // The first frame carries its time step and screen even if they equal the defaults in last_;
    // the reader refuses a first frame without a time step.
    if (count_ == 0 || !sameFloat(f.dt, last_.dt)) mask |= kDt;
    if (in.keys != was.keys) mask |= kKeys;
    if (!sameMouse(in, was)) mask |= kMouse;
    if (!sameTouches(in.touches, was.touches)) mask |= kTouches;
    if (!sameAnalog(in.analog, was.analog)) mask |= kAnalog;
    if (!sameAxes(in, was)) mask |= kKeyAxes;
    if (count_ == 0 || in.width != was.width || in.height != was.height || !sameFloat(in.dpi, was.dpi)) mask |= kScreen;
    if (!sameDrive(f.drive, last_.drive)) more |= kDrive;
    // Taps are events, not a state: a frame that has some writes them all, and a clear bit means
    // none, not the same as before.
    if (!f.taps.empty()) more |= kTaps;
    if (more) mask |= kMore;

    bytes::putU8(out, mask);
    if (mask & kMore) bytes::putU8(out, more);
    if (mask & kDt) bytes::putF32(out, f.dt);
    if (mask & kKeys) {
        bytes::putVar(out, in.keys.size());
        for (const InputSnapshot::Key& k : in.keys) {
            bool isNew = false;
            const int index = keyIndex(k.name, isNew);
            // With two names in the table, a third key is written as 2 followed by its name; from
            // then on 2 alone stands for it.
            bytes::putVar(out, std::uint64_t(index));
            if (isNew) bytes::putStr(out, k.name);
            bytes::putU8(out, k.bits);
        }
    }
    if (mask & kMouse) {
        for (unsigned char b : in.mouse) bytes::putU8(out, b);
        putVec(out, in.mousePosition);
        putVec(out, in.mouseDelta);
        putVec(out, in.scroll);
        bytes::putU8(out, in.mousePresent ? 1 : 0);
    }
    if (mask & kTouches) {
        bytes::putVar(out, in.touches.size());
        for (const Touch& t : in.touches) {
            bytes::putVar(out, std::uint64_t(t.fingerId));
            putVec(out, t.position);
            putVec(out, t.deltaPosition);
            // Phase and origin share a byte: a phase of value 1 made by the mouse is stored as 9,
            // which the reader splits with 7 and 8.
            bytes::putU8(out, std::uint8_t(int(t.phase) | (t.fromMouse ? 8 : 0)));
        }
    }
    if (mask & kAnalog) {
        bytes::putVar(out, in.analog.size());
        for (const InputSnapshot::Analog& a : in.analog) {
            bytes::putStr(out, a.name);
            bytes::putF32(out, a.value);
        }
    }
    if (mask & kKeyAxes)
        for (size_t i = 0; i < 2; ++i) {
            bytes::putF32(out, in.keyAxis[i]);
            bytes::putF32(out, in.keyAxisRaw[i]);
        }
    if (mask & kScreen) {
        // A negative size would turn into a huge number when cast to unsigned and fail the
        // reader's limit of 100000, so it is written as 0.
        bytes::putVar(out, std::uint64_t(std::max(in.width, 0)));
        bytes::putVar(out, std::uint64_t(std::max(in.height, 0)));
        bytes::putF32(out, in.dpi);
    }
    if (more & kDrive) {
        // 0 records that the scripted drive ended, and no values follow; 1 and 2 are followed by
        // three floats, and 2 means steering by keys.
        bytes::putU8(out, !f.drive ? 0 : f.drive->steerByKeys ? 2 : 1);
        if (f.drive) {
            bytes::putF32(out, f.drive->throttle);
            bytes::putF32(out, f.drive->steer);
            bytes::putF32(out, f.drive->brake);
        }
    }
    if (more & kTaps) {
        bytes::putVar(out, f.taps.size());
        for (const std::string& p : f.taps) bytes::putStr(out, p);
    }
    // The next frame is told apart from this one (taps never carry over).
    last_.dt = f.dt;
    // Parts outside the mask already equal the frame's, so copying the marked ones is enough to
    // make last_ match it, without copying lists that did not change.
    if (mask & kKeys) last_.input.keys = in.keys;
    if (mask & kMouse) {
        last_.input.mouse = in.mouse;
        last_.input.mousePosition = in.mousePosition;
        last_.input.mouseDelta = in.mouseDelta;
        last_.input.scroll = in.scroll;
        last_.input.mousePresent = in.mousePresent;
    }
    if (mask & kTouches) last_.input.touches = in.touches;
    if (mask & kAnalog) last_.input.analog = in.analog;
    if (mask & kKeyAxes) {
        last_.input.keyAxis = in.keyAxis;
        last_.input.keyAxisRaw = in.keyAxisRaw;
    }
    if (mask & kScreen) {
        last_.input.width = in.width;
        last_.input.height = in.height;
        last_.input.dpi = in.dpi;
    }
    if (more & kDrive) last_.drive = f.drive;
    ++count_;
}

// Returns false both at the end of the bytes and on an error; error_ tells the two apart, and once
// set it stops all later calls.
bool FrameReader::next(RunFrame& f) {
    if (!error_.empty() || pos_ >= bytes_.size()) return false;
    bytes::Reader r(bytes_, pos_, bytes_.size());
    auto failed = [&](const std::string& why) {
        error_ = "frame " + std::to_string(count_ + 1) + ": " + why;
        return false;
    };
    std::uint8_t mask = 0, more = 0;
    // Most reads are not checked one by one: r remembers a failure, the loops stop on it, and the
    // test near the end turns it into the frame's error.
    r.u8(mask);
    if (mask & kMore) {
        r.u8(more);
        // The length of an unknown part cannot be known, so nothing after it could be read.
        if (more & ~std::uint8_t(kDrive | kTaps)) return failed("it holds parts this game does not know");
    }
    if (count_ == 0 && !(mask & kDt)) return failed("the first frame has no time step");
    RunFrame& last = last_;
    if (mask & kDt) {
        r.real(last.dt, RunLimits::kMaxFrameSeconds, "its time step");
        if (!r.failed() && last.dt < 0) r.fail("its time step is negative");
    }
    if (mask & kKeys) {
        std::uint64_t n = 0;
        r.count(n, RunLimits::kKeysPerFrame, "the number of keys");
        // A changed list is stored whole, so the old entries go first; a count of 0 leaves it
        // empty.
        last.input.keys.clear();
        for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
            std::uint64_t index = 0;
            if (!r.var(index)) break;
            // An index equal to the table's size announces a new key: with 2 names known, 0 and 1
            // are looked up, 2 reads a name and 3 is refused.
            if (index == keyNames_.size()) {
                if (keyNames_.size() >= RunLimits::kKeyNames) {
                    r.fail("it names more than " + std::to_string(RunLimits::kKeyNames) + " keys");
                    break;
                }
                std::string name;
                if (!r.str(name, RunLimits::kNameLength, "a key name's length")) break;
                keyNames_.push_back(name);
            } else if (index > keyNames_.size()) {
                r.fail("it refers to a key it never named");
                break;
            }
            std::uint8_t bits = 0;
            r.u8(bits);
            if (bits & ~7) r.fail("a key's state is not one the game knows");
            last.input.keys.push_back({keyNames_[size_t(index)], bits});
        }
    }
    if (mask & kMouse) {
        for (unsigned char& b : last.input.mouse) {
            std::uint8_t v = 0;
            r.u8(v);
            if (v & ~7) r.fail("a mouse button's state is not one the game knows");
            b = v;
        }
        readVec(r, last.input.mousePosition, "the pointer's position");
        readVec(r, last.input.mouseDelta, "the pointer's movement");
        readVec(r, last.input.scroll, "the scroll");
        std::uint8_t present = 0;
        r.u8(present);
        last.input.mousePresent = present != 0;
    }
    if (mask & kTouches) {
        std::uint64_t n = 0;
        r.count(n, RunLimits::kTouches, "the number of touches");
        last.input.touches.clear();
        for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
            Touch t;
            std::uint64_t id = 0;
            r.count(id, 64, "a finger id");
            t.fingerId = int(id);
            readVec(r, t.position, "a touch's position");
            readVec(r, t.deltaPosition, "a touch's movement");
            std::uint8_t phase = 0;
            r.u8(phase);
            // Bits 0 to 2 hold the phase and bit 3 the mouse mark, so a value of 16 or more is
            // refused.
            if ((phase & 7) > std::uint8_t(TouchPhase::Canceled) || (phase & ~15)) r.fail("a touch's phase is unknown");
            t.phase = TouchPhase(phase & 7);
            t.fromMouse = phase & 8;
            last.input.touches.push_back(t);
        }
    }
    if (mask & kAnalog) {
        std::uint64_t n = 0;
        r.count(n, RunLimits::kAnalog, "the number of analog axes");
        last.input.analog.clear();
        for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
            InputSnapshot::Analog a;
            r.str(a.name, RunLimits::kNameLength, "an axis name's length");
            r.real(a.value, 1.0f, "an analog axis");
            last.input.analog.push_back(a);
        }
    }
    if (mask & kKeyAxes)
        for (size_t i = 0; i < 2; ++i) {
            r.real(last.input.keyAxis[i], 1.0f, "a key axis");
            r.real(last.input.keyAxisRaw[i], 1.0f, "a key axis");
        }
    if (mask & kScreen) {
        std::uint64_t w = 0, h = 0;
        r.count(w, 100000, "the screen width");
        r.count(h, 100000, "the screen height");
        last.input.width = int(w);
        last.input.height = int(h);
        r.real(last.input.dpi, 100000.0f, "the screen's density");
    }
    if (more & kDrive) {
        std::uint8_t present = 0;
        r.u8(present);
        if (present > 2) r.fail("the scripted drive's mark is unknown");
        if (present) {
            ScriptedDrive d;
            d.steerByKeys = present == 2;
            r.real(d.throttle, 1.0f, "the scripted throttle");
            r.real(d.steer, 1.0f, "the scripted steering");
            r.real(d.brake, 1.0f, "the scripted brake");
            last.drive = d;
        } else {
            // Without this reset the last scripted drive would go on into the frames after it
            // ended.
            last.drive.reset();
        }
    }
    // Cleared whatever the mask says, or a tap would repeat in the frames after it.
    last.taps.clear();
    if (more & kTaps) {
        std::uint64_t n = 0;
        r.count(n, RunLimits::kTaps, "the number of taps");
        for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
            std::string path;
            r.str(path, RunLimits::kPathLength, "a tapped button's path");
            last.taps.push_back(std::move(path));
        }
    }
    // On failure f, pos_ and count_ stay as they were, but last_ may hold half a frame; the error
    // set here keeps it from being used.
    if (r.failed()) return failed(r.why());
    pos_ = r.pos();
    ++count_;
    f = last;
    return true;
}

}  // namespace tb
