#include "platform/scene/JsonText.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace tb {
namespace {

using json = nlohmann::json;

// The library's own tree builder, with a depth count in front and the error kept instead of thrown.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(json& root, int maxDepth) : dom_(root, false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        if (!deeper()) return false;
        keys_.emplace_back();
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        ++keysSeen_;
        // The library would keep the last of two values under one key and drop the other unseen.
        if (!keys_.empty() && !keys_.back().insert(k).second) {
            duplicate_ = k;
            return false;
        }
        return dom_.key(k);
    }
    bool end_object() {
        --depth_;
        if (!keys_.empty()) keys_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string& lastToken, const Exception& e) {
        failed_ = true;
        // The library stands just after the token it could not use; point at its start.
        byte_ = byte >= lastToken.size() ? byte - lastToken.size() : 0;
        reason_ = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
        // keeps only what went wrong; the place is reported in the same words for every error.
        if (auto p = reason_.find("] "); p != std::string::npos) reason_.erase(0, p + 2);
        if (reason_.rfind("parse error", 0) == 0)
            if (auto p = reason_.find(": "); p != std::string::npos) reason_.erase(0, p + 2);
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    // The key met twice in one object, and how many keys the text had up to it.
    const std::optional<std::string>& duplicate() const { return duplicate_; }
    std::size_t keysSeen() const { return keysSeen_; }
    bool failed() const { return failed_; }
    std::size_t byte() const { return byte_; }
    const std::string& reason() const { return reason_; }

private:
    bool deeper() {
        if (++depth_ <= maxDepth_) return true;
        tooDeep_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
    bool failed_ = false;
    std::vector<std::set<std::string>> keys_;  // of each object being read, outermost first
    std::optional<std::string> duplicate_;
    std::size_t keysSeen_ = 0;
    std::size_t byte_ = 0;
    std::string reason_;
};

// The offset of the bracket that opens level maxDepth + 1; the text up to it is valid JSON.
std::size_t firstTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    // Brackets inside strings must not count, and an escaped quote must not end a string. With
    // maxDepth 2, the text {"a":[[ gives offset 6, the second square bracket.
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// The offset of the `n`-th key (1-based) of the text: a string outside strings followed by ':'.
std::size_t nthKey(std::string_view text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        const std::size_t start = i;
        for (++i; i < text.size() && text[i] != '"'; ++i)
            if (text[i] == '\\') ++i;
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\n' || text[j] == '\r' || text[j] == '\t')) ++j;
        if (j < text.size() && text[j] == ':' && ++seen == n) return start;
    }
    return 0;
}

void place(std::string_view text, JsonTextError& e) {
    e.line = 1;
    e.column = 1;
    for (std::size_t i = 0; i < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}

}  // namespace

std::string jsonTypeName(const json& j);  // the scene loader's words for a value's kind

std::string jsonInt32(const json& j, int& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    // Tested before the signed case because is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as signed would become -1 and pass the range check.
    if (j.is_number_unsigned()) {
        const auto v = j.get<json::number_unsigned_t>();
        if (v > json::number_unsigned_t(hi)) return "integer " + j.dump() + " is out of range";
        out = int(v);
        return {};
    }
    if (j.is_number_integer()) {
        const auto v = j.get<json::number_integer_t>();
        if (v < lo || v > hi) return "integer " + j.dump() + " is out of range";
        out = int(v);
        return {};
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // A whole float such as 3.0 is accepted as 3, while 3.5 is refused. NaN is refused here as
        // well, since it differs from itself.
        if (d != std::trunc(d)) return "expected a whole number, got " + j.dump();
        // Checked while still a double, because converting an out-of-range double to int is
        // undefined.
        if (!(d >= double(lo) && d <= double(hi))) return "integer " + j.dump() + " is out of range";
        out = int(d);
        return {};
    }
    return "expected a whole number, got " + jsonTypeName(j);
}

std::string jsonFloat(const json& j, float& out) {
    if (!j.is_number()) return "expected a number, got " + jsonTypeName(j);
    const double d = j.get<double>();
    // Written as a negated comparison so that NaN fails too; 1e39 is a valid double but exceeds
    // the largest float, about 3.4e38.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return "number " + j.dump() + " is out of range";
    out = float(d);
    return {};
}

std::string JsonTextError::where() const { return fmt::format("line {}, column {}: {}", line, column, reason); }

bool parseJsonText(std::string_view text, json& out, JsonTextError& error, int maxDepth) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        // Read fine by the library, but another tool reading the file may not; content stays plain.
        error = {0, 1, 1, "the text starts with a byte-order mark; save it as UTF-8 without one"};
        return false;
    }
    json root;
    DepthLimitedBuilder builder(root, maxDepth);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const json::exception& e) {
        // The builder keeps errors to itself; this is only for anything the library adds later.
        error = {0, 1, 1, e.what()};
        return false;
    }
    if (ok && !builder.failed() && !builder.tooDeep()) {
        out = std::move(root);
        return true;
    }
    if (builder.tooDeep()) {
        error.byte = firstTooDeep(text, maxDepth);
        error.reason = fmt::format("nested deeper than {} levels", maxDepth);
    } else if (builder.duplicate()) {
        error.byte = nthKey(text, builder.keysSeen());
        error.reason = "the key \"" + *builder.duplicate() + "\" is given twice in one object";
    } else {
        error.byte = builder.byte();
        error.reason = builder.reason();
    }
    place(text, error);
    return false;
}

}  // namespace tb
