#include "platform/prefs/PrefFile.hpp"

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace tb::prefs {
namespace {

using nlohmann::json;

constexpr int kFormat = 1;

// A double read back from the file, narrowed without relying on out-of-range conversion
// (undefined in C++): above FLT_MAX, values below the midpoint to the next power of two still
// round to FLT_MAX, as the float parser would have done.
float narrow(double d) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(d) || std::fabs(d) <= kMax) return static_cast<float>(d);
    constexpr double kOverflow = 0x1.ffffffp127;  // FLT_MAX + half an ulp
    if (std::fabs(d) < kOverflow) return static_cast<float>(std::copysign(kMax, d));
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d));
}

std::string hexBits(float f) {
    char buf[9];
    auto r = std::to_chars(buf, buf + sizeof buf, std::bit_cast<std::uint32_t>(f), 16);
    std::string s(buf, r.ptr);
    return std::string(8 - s.size(), '0') + s;
}

void appendQuoted(std::string& out, std::string_view s) {
    if (!isValidUtf8(s)) {
        // Rare (SetString reports it): let the library swap the bad bytes for U+FFFD.
        out += json(s).dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void appendFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += "{\"float\": \"nan\", \"bits\": \"" + hexBits(f) + "\"}";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? "{\"float\": \"inf\"}" : "{\"float\": \"-inf\"}";
        return;
    }
    // The shortest decimal that names this float. Readers go decimal -> double -> float, which
    // rounds twice and can in rare cases land on the neighbouring float; then the float's own
    // exact value is written instead (longer, but exact).
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    if (std::bit_cast<std::uint32_t>(narrow(d)) != std::bit_cast<std::uint32_t>(f))
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
    out += "{\"float\": ";
    out.append(buf, r.ptr);
    // Keep whole numbers looking like floats to a reader ("1.0", not "1").
    if (std::string_view(buf, size_t(r.ptr - buf)).find_first_of(".e") == std::string_view::npos) out += ".0";
    out += '}';
}

void appendInt(std::string& out, std::int32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += "{\"int\": ";
    out.append(buf, r.ptr);
    out += '}';
}

// Numbers beyond a double ("1e400") become strings that say so, outside every string of the
// text; everything else is copied as it is.
constexpr std::string_view kHuge = "\x01out of range: ";

std::string markHugeNumbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && !(c >= '0' && c <= '9')) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos)
            ++end;
        const std::string token(text.substr(i, end - i));
        const double v = std::strtod(token.c_str(), nullptr);
        if (std::isinf(v)) out += "\"\\u0001out of range: " + token + "\"";
        else out += token;
        i = end;
    }
    return out;
}

// Returns an empty string on success, else why the entry was skipped.
std::string decodeEntry(const json& entry, PrefStore::Value& out) {
    for (const char* kind : {"int", "float"})
        if (auto it = entry.is_object() ? entry.find(kind) : entry.end();
            it != entry.end() && it->is_string() && it->get_ref<const std::string&>().rfind(kHuge, 0) == 0)
            return "the number " + it->get<std::string>().substr(kHuge.size()) + " is beyond any " + kind;
    if (!entry.is_object()) return "not an object";
    int kinds = int(entry.contains("int")) + int(entry.contains("float")) + int(entry.contains("string"));
    if (kinds == 0) return "no \"int\", \"float\" or \"string\" member";
    if (kinds > 1) return "more than one of \"int\", \"float\" and \"string\"";

    if (auto it = entry.find("int"); it != entry.end()) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        if (it->is_number_unsigned()) {
            auto v = it->get<std::uint64_t>();
            if (v > std::uint64_t(hi)) return "int out of 32-bit range";
            out = std::int32_t(v);
            return {};
        }
        if (!it->is_number_integer()) return "\"int\" is not a whole number";
        auto v = it->get<std::int64_t>();
        if (v < lo || v > hi) return "int out of 32-bit range";
        out = std::int32_t(v);
        return {};
    }
    if (auto it = entry.find("float"); it != entry.end()) {
        if (it->is_number()) {
            out = narrow(it->get<double>());
            return {};
        }
        if (!it->is_string()) return "\"float\" is neither a number nor \"inf\", \"-inf\", \"nan\"";
        const auto& s = it->get_ref<const std::string&>();
        constexpr float inf = std::numeric_limits<float>::infinity();
        if (s == "inf") {
            out = inf;
        } else if (s == "-inf") {
            out = -inf;
        } else if (s == "nan") {
            float nan = std::numeric_limits<float>::quiet_NaN();
            // Keep the exact NaN if its bits came along and really are a NaN.
            if (auto b = entry.find("bits"); b != entry.end() && b->is_string()) {
                const auto& hex = b->get_ref<const std::string&>();
                std::uint32_t bits = 0;
                auto r = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
                if (r.ec == std::errc() && r.ptr == hex.data() + hex.size() && std::isnan(std::bit_cast<float>(bits)))
                    nan = std::bit_cast<float>(bits);
            }
            out = nan;
        } else {
            return "\"float\" is neither a number nor \"inf\", \"-inf\", \"nan\"";
        }
        return {};
    }
    const auto& s = entry.at("string");
    if (!s.is_string()) return "\"string\" is not a string";
    out = s.get<std::string>();
    return {};
}

}  // namespace

std::string encode(const Values& values) {
    // Written by hand rather than through a JSON tree: this runs at the end of every frame
    // that changed something. One entry per line, sorted by key, so the file reads and diffs well.
    std::string out;
    out.reserve(64 + values.size() * 48);
    out += "{\n  \"format\": ";
    out += std::to_string(kFormat);
    out += ",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        appendQuoted(out, key);
        out += ": ";
        if (auto* i = std::get_if<std::int32_t>(&value)) {
            appendInt(out, *i);
        } else if (auto* f = std::get_if<float>(&value)) {
            appendFloat(out, *f);
        } else {
            out += "{\"string\": ";
            appendQuoted(out, std::get<std::string>(value));
            out += '}';
        }
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

Decoded decode(std::string_view text) {
    Decoded d;
    json root;
    // A number no float can hold stops the JSON reader for the whole file; it is one bad entry.
    const std::string marked = markHugeNumbers(text);
    try {
        root = json::parse(marked.begin(), marked.end());
    } catch (const json::exception& e) {
        d.reason = e.what();
        return d;
    }
    if (!root.is_object()) {
        d.reason = "the top level is not an object";
        return d;
    }
    auto format = root.find("format");
    if (format == root.end() || !format->is_number_integer()) {
        d.reason = "no \"format\" number";
        return d;
    }
    if (format->get<std::int64_t>() != kFormat) {
        d.reason = "unknown format " + format->dump();
        return d;
    }
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        d.reason = "no \"values\" object";
        return d;
    }
    d.readable = true;
    for (const auto& [key, entry] : values->items()) {
        PrefStore::Value v;
        std::string why = decodeEntry(entry, v);
        if (why.empty()) d.values.emplace(key, std::move(v));
        else d.badEntries.push_back(key + ": " + why);
    }
    return d;
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace tb::prefs
