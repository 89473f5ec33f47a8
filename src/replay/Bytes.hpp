/*
 * Packs values into a string by appending bytes, and unpacks them through a Reader that walks a
 * range of such a string. Nothing in the bytes tells which type comes next, so reads must follow
 * the order and types of the puts exactly. Reads share one position and one failure reason; after
 * the first failure the later reads fail too, so a run of them can be checked once at the end.
 */
#pragma once
// Little-endian bytes for the replay files: fixed-size numbers, unsigned varints and strings with
// their length first. The reader never reads past its end and never trusts a length: every read
// says whether it fit, and the first one that did not leaves the reader failed with a reason.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tb::bytes {

inline void putU8(std::string& out, std::uint8_t v) { out.push_back(char(v)); }
// The lowest byte goes first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
inline void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02. Zero
// still takes one byte, and the largest value takes ten.
inline void putVar(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}
// Signed numbers zig-zagged, so small negative ones stay small.
inline void putSVar(std::string& out, std::int64_t v) { putVar(out, (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
// The bit pattern is copied, not the value converted, so negative zero and NaN survive the trip.
inline void putF32(std::string& out, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    putU32(out, u);
}
inline void putF64(std::string& out, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    putU64(out, u);
}
// The length counts bytes and no terminator is written, so zero bytes inside the string are kept.
inline void putStr(std::string& out, std::string_view s) {
    putVar(out, s.size());
    out.append(s.data(), s.size());
}

// FNV-1a over the bytes: the files' checksum and the content's identity.
inline std::uint64_t fnv1a(std::string_view data, std::uint64_t h = 0xcbf29ce484222325ull) {
    // The loop variable is unsigned so that bytes from 0x80 up are not sign-extended into the
    // hash. Passing an earlier result as h continues it over further data.
    for (unsigned char c : data) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

class Reader {
public:
    // The caller must keep begin <= end <= data.size(), as the remaining length is found by plain
    // subtraction.
    Reader(const std::string& data, size_t begin, size_t end) : d_(data), pos_(begin), end_(end) {}
    explicit Reader(const std::string& data) : Reader(data, 0, data.size()) {}

    // The reason doubles as the failure flag, so fail() has to be given a text that is not empty.
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }
    size_t pos() const { return pos_; }
    size_t left() const { return end_ - pos_; }
    // A value refused for its range has already been consumed, so a failed reader can also be at
    // its end; check failed() as well.
    bool atEnd() const { return pos_ == end_; }
    // Fails the reader with `reason` (the first reason stays).
    bool fail(const std::string& reason) {
        if (why_.empty()) why_ = reason;
        return false;
    }

    bool u8(std::uint8_t& v) {
        if (!need(1)) return false;
        v = std::uint8_t(d_[pos_++]);
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (!need(4)) return false;
        v = 0;
        // The cast to an unsigned byte comes before the widening; a negative char would otherwise
        // set all the higher bits.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(d_[pos_++])) << (8 * i);
        return true;
    }
    bool u64(std::uint64_t& v) {
        if (!need(8)) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(std::uint8_t(d_[pos_++])) << (8 * i);
        return true;
    }
    bool var(std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b;
            if (!u8(b)) return false;
            // For AC 02 this adds 0x2C = 44, then 2 << 7 = 256, giving 300. After a failure v may
            // hold a partial number.
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return fail("a number runs on past ten bytes");
    }
    // A varint no larger than `max`.
    bool count(std::uint64_t& v, std::uint64_t max, const char* what) {
        if (!var(v)) return false;
        if (v > max) return fail(std::string(what) + " " + std::to_string(v) + " is more than " + std::to_string(max));
        return true;
    }
    bool svar(std::int64_t& v) {
        std::uint64_t u;
        if (!var(u)) return false;
        // The low bit carries the sign: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
        v = std::int64_t(u >> 1) ^ -std::int64_t(u & 1);
        return true;
    }
    bool f32(float& v) {
        std::uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    // A finite float within ±limit.
    bool real(float& v, float limit, const char* what) {
        if (!f32(v)) return false;
        // NaN compares false with any limit, so the range test alone would let it through.
        if (!std::isfinite(v) || std::abs(v) > limit) return fail(std::string(what) + " is not a number within range");
        return true;
    }
    bool f64(double& v) {
        std::uint64_t u;
        if (!u64(u)) return false;
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool real64(double& v, double limit, const char* what) {
        if (!f64(v)) return false;
        if (!std::isfinite(v) || std::abs(v) > limit) return fail(std::string(what) + " is not a number within range");
        return true;
    }
    bool str(std::string& s, size_t maxLength, const char* what) {
        std::uint64_t n;
        // The length is checked against maxLength and then against the bytes left before anything
        // is copied, so a corrupt length cannot cause a huge allocation.
        if (!count(n, maxLength, what)) return false;
        if (!need(size_t(n))) return false;
        s.assign(d_, pos_, size_t(n));
        pos_ += size_t(n);
        return true;
    }

private:
    bool need(size_t n) {
        if (failed()) return false;
        // Subtracting from end_ avoids pos_ + n, which could wrap round for a very large n.
        if (end_ - pos_ < n) return fail("it ends in the middle of its data (cut short?)");
        return true;
    }
    // Only a reference is held, so the string must outlive the reader and stay unchanged while it
    // is read.
    const std::string& d_;
    size_t pos_;
    size_t end_;
    std::string why_;
};

}  // namespace tb::bytes
