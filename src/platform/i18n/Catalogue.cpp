/*
 * Turns the bytes of a compiled gettext catalogue into messages looked up by source text, and
 * holds the rules that decide which translations may be shown. readMo works in two passes: the
 * first walks the message tables and picks out the header, whose plural rule the second needs to
 * check each message before storing it. Whatever fails is described in the caller's problem list
 * and left out, so a lookup gives null for it. Stored strings are copies, and a finished catalogue
 * is handed out as const, so pointers from the lookups hold for as long as the catalogue lives.
 */
#include "platform/i18n/Catalogue.hpp"

#include "platform/i18n/Languages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace tb::i18n {

// Decodes each character to its code point, because well-formed bytes can still spell a forbidden
// value. n is the number of continuation bytes the lead byte announces, or -1 for a byte that
// cannot lead. For C3 A9, n is 1 and cp becomes (3 << 6) | 0x29 = 0xE9. Empty text is valid.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Leads C0 and C1 could only spell ASCII in two bytes, and leads above F4 lie past the
        // last code point.
        if (n < 0 || (n == 1 && c < 0xC2) || (n == 3 && c > 0xF4)) return false;
        uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= n; ++k) {
            if (i + size_t(k) >= s.size()) return false;
            const auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, values past 0x10FFFF and surrogates show only in the finished value: E0
        // 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(n) + 1;
    }
    return true;
}

// Repeats are kept, so the result also tells how often each argument is used: "{1:>3} of {0}{0}"
// gives "0", "0", "1". When it returns false, `out` holds only what was found so far, unsorted.
bool placeholders(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return false;
        }
        if (c != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) return false;
        std::string_view inner = text.substr(i + 1, close - i - 1);
        // A nested field such as "{0:{1}}" ends up here, since the first "}" closes the outer
        // brace and leaves "0:{1" as the inner text. It counts as unpaired.
        if (inner.find('{') != std::string_view::npos) return false;
        const size_t colon = inner.find(':');
        // Only the name before the colon is kept, so a translation may change the width or
        // alignment of an argument. Without a colon, npos takes the whole inner text.
        out.emplace_back(inner.substr(0, colon));
        i = close;
    }
    std::sort(out.begin(), out.end());
    return true;
}

namespace {

std::string listed(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "{" : ", {") + n + "}";
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Header lines "Name: value".
std::string headerField(const std::string& header, const std::string& name) {
    // The first line with the name wins, compared without regard to case. Splitting at the first
    // colon lets the value contain further colons. A missing field and an empty one both give an
    // empty string.
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find('\n', at);
        if (end == std::string::npos) end = header.size();
        const std::string line = header.substr(at, end - at);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == lower(name)) {
            std::string v = line.substr(colon + 1);
            while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.erase(v.begin());
            while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.pop_back();
            return v;
        }
        at = end + 1;
    }
    return {};
}

}  // namespace

// Returns the first reason found, so the order matters: the number of forms is settled before any
// form is read, and the source texts' placeholders are gathered before the translations are
// compared with them.
std::string checkTranslation(std::string_view msgid, std::string_view msgidPlural, bool plural,
                             const std::vector<std::string>& forms, int nplurals) {
    if (plural) {
        // readMo passes 0 when the header gave no usable rule, which turns away every counted
        // message while plain ones still pass.
        if (nplurals <= 0) return "a counted message, and the header's plural rule cannot be used";
        if (int(forms.size()) != nplurals)
            return fmt::format("{} plural forms where the header says {}", forms.size(), nplurals);
    } else if (forms.size() != 1) {
        return "plural forms for a message that is not counted";
    }
    std::vector<std::string> want, wantPlural, got;
    if (!placeholders(msgid, want)) return "the source text's braces do not pair up";
    if (plural && !placeholders(msgidPlural, wantPlural)) return "the source plural's braces do not pair up";
    for (size_t k = 0; k < forms.size(); ++k) {
        const std::string& f = forms[k];
        if (f.empty()) return "an empty translation";
        if (!validUtf8(f)) return "a translation that is not UTF-8";
        if (!placeholders(f, got)) return "the translation's braces do not pair up";
        if (!plural) {
            // Both lists are sorted, so word order is free but the number of uses is not: "{1}
            // {0}" fits "{0} {1}", while "{0} {0}" does not fit "{0}".
            if (got != want)
                return fmt::format("the translation has the placeholders {} where the source text has {}", listed(got),
                                   listed(want));
            continue;
        }
        // A counted form may leave the count out ("one passenger"), but may use nothing the
        // source texts do not give.
        std::vector<std::string> all = want;
        // Names from either source text are allowed. With "one passenger" and "{0} passengers" as
        // sources, a form using {0} passes in any position, and one using {1} is refused.
        all.insert(all.end(), wantPlural.begin(), wantPlural.end());
        for (const std::string& g : got)
            if (std::find(all.begin(), all.end(), g) == all.end())
                return fmt::format("plural form {} uses {{{}}}, which the source texts do not give", k, g);
    }
    return {};
}

// Charset and language mismatches are only reported. Trouble with the plural rule also returns
// nullopt, and that costs the catalogue all its counted messages.
std::optional<PluralRule> checkHeader(const std::string& header, const std::string& language,
                                      std::vector<std::string>& problems) {
    const std::string type = lower(headerField(header, "Content-Type"));
    const size_t cs = type.find("charset=");
    if (cs == std::string::npos)
        problems.push_back("the header names no charset (Content-Type: text/plain; charset=UTF-8)");
    else if (type.substr(cs + 8) != "utf-8")
        problems.push_back("the header's charset is \"" + type.substr(cs + 8) + "\", not UTF-8");
    const std::string lang = headerField(header, "Language");
    if (lang != language) problems.push_back("the header says Language: \"" + lang + "\", not \"" + language + "\"");
    const std::string forms = headerField(header, "Plural-Forms");
    if (forms.empty()) {
        problems.push_back("the header has no Plural-Forms");
        return std::nullopt;
    }
    std::string why;
    auto rule = PluralRule::parse(forms, why);
    if (!rule) {
        problems.push_back("Plural-Forms: " + why);
        return std::nullopt;
    }
    const LanguageInfo* info = findLanguage(language);
    // With no rule of the language's own to compare against, the header's rule stands as it is.
    if (!info) return rule;
    std::string expectWhy;
    const auto expected = PluralRule::parse(std::string(info->pluralForms), expectWhy);
    if (!expected) return rule;
    if (expected->count() != rule->count()) {
        problems.push_back(fmt::format("Plural-Forms says nplurals={}; {} has {}: {}", rule->count(), language,
                                       expected->count(), info->pluralForms));
        return std::nullopt;
    }
    // The rules are compared by the forms they pick for 0 to 999, not by their text, so the same
    // rule written differently is accepted. The counts were matched first, and one differing
    // number is enough to refuse the rule.
    for (unsigned long long n = 0; n < 1000; ++n)
        if (expected->formFor(n) != rule->formFor(n)) {
            problems.push_back(fmt::format("Plural-Forms gives form {} for {}, where {} uses form {}: {}",
                                           rule->formFor(n), n, language, expected->formFor(n), info->pluralForms));
            return std::nullopt;
        }
    return rule;
}

namespace {

// The .mo layout: a header of 32-bit words, two tables of (length, offset) pairs, the strings.
class MoReader {
public:
    explicit MoReader(std::string_view b) : b_(b) {}

    // Needs detect() to have run, as swap_ picks the byte order. Comparing the remaining size with
    // 4, rather than adding 4 to `at`, keeps a huge offset from wrapping around. Building the word
    // byte by byte works at any alignment and on any host.
    bool word(size_t at, uint32_t& out) const {
        if (at > b_.size() || b_.size() - at < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + at);
        out = swap_ ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    // Reads the first word as little-endian: bytes DE 12 04 95 give 0x950412de, so words are read
    // as they are. The reverse order gives 0xde120495 and marks a big-endian file. The 28 bytes
    // asked for are the seven words of the header.
    bool detect() {
        if (b_.size() < 28) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(b_.data());
        const uint32_t little = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        if (little == 0x950412deu) swap_ = false;
        else if (little == 0xde120495u) swap_ = true;
        else return false;
        return true;
    }
    // String `index` of the table at `table`; false when it points outside the file.
    bool string(uint32_t table, uint32_t index, std::string_view& out) const {
        uint32_t len = 0, off = 0;
        const size_t at = size_t(table) + size_t(index) * 8;
        if (!word(at, len) || !word(at + 4, off)) return false;
        // The stored length leaves out the closing NUL, so one more byte must fit and must be
        // zero. Testing `off` first keeps the subtraction from going below zero. NULs inside the
        // string stay, as they separate plural forms.
        if (off > b_.size() || b_.size() - off < size_t(len) + 1 || b_[off + len] != '\0') return false;
        out = b_.substr(off, len);
        return true;
    }

private:
    std::string_view b_;
    bool swap_ = false;
};

// Always gives at least one part, so ids[0] exists in readMo even for empty text. "seat\0seats"
// gives two parts, and a trailing NUL adds an empty one.
std::vector<std::string> split0(std::string_view s) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t z = s.find('\0', at);
        parts.emplace_back(s.substr(at, z == std::string_view::npos ? std::string_view::npos : z - at));
        if (z == std::string_view::npos) break;
        at = z + 1;
    }
    return parts;
}

std::string shortText(std::string_view s) {
    std::string t(s.substr(0, 40));
    for (char& c : t)
        if (c == '\n' || c == '\0') c = ' ';
    return s.size() > 40 ? t + "..." : t;
}

}  // namespace

std::shared_ptr<const Catalogue> Catalogue::readMo(std::string_view bytes, const std::string& language,
                                                   std::vector<std::string>& problems) {
    auto cat = std::make_shared<Catalogue>();
    cat->language_ = language;
    MoReader r(bytes);
    uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    if (!r.detect()) {
        problems.push_back("not a compiled catalogue (no .mo magic number)");
        return cat;
    }
    // These results can go unchecked: detect() has made sure of 28 bytes, and the last of these
    // words ends at byte 20.
    r.word(4, revision);
    r.word(8, count);
    r.word(12, originals);
    r.word(16, translations);
    // The upper 16 bits are the major revision; a different minor revision is accepted.
    if ((revision >> 16) != 0) {
        problems.push_back(fmt::format("catalogue format revision {} is not one this game reads", revision >> 16));
        return cat;
    }
    // Each message takes 8 bytes in each of the two tables, so a 1600-byte file can hold at most
    // 100. This must come before the reserve below, which would otherwise allocate whatever the
    // file claims.
    if (count > bytes.size() / 16) {
        problems.push_back(fmt::format("the catalogue claims {} messages, more than its size holds", count));
        return cat;
    }
    // The header first: it decides how counted messages read.
    std::optional<PluralRule> rule;
    bool headerSeen = false;
    struct Raw {
        std::string_view id, str;
    };
    // Views into `bytes`, used only during this call. Collecting them first lets the header be
    // found before any message is checked.
    std::vector<Raw> raws;
    raws.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Raw raw;
        // Messages collected before the bad entry still go through the second pass.
        if (!r.string(originals, i, raw.id) || !r.string(translations, i, raw.str)) {
            problems.push_back(fmt::format("message {} points outside the file; the rest is not read", i));
            break;
        }
        // The header is not stored as a message, so looking up "" finds nothing.
        if (raw.id.empty()) {
            headerSeen = true;
            std::vector<std::string> hp;
            rule = checkHeader(std::string(raw.str), language, hp);
            for (auto& p : hp) problems.push_back("header: " + p);
            continue;
        }
        raws.push_back(raw);
    }
    if (!headerSeen) problems.push_back("the catalogue has no header; counted messages show in English");
    // Without a rule the default one stays, but findPlural never reaches it, since no counted
    // message gets stored.
    if (rule) cat->rule_ = *rule;
    for (const Raw& raw : raws) {
        // "context\x04id" carries a context; the game's texts have none, so such entries are kept
        // under their full key and never match a plain text.
        const std::vector<std::string> ids = split0(raw.id);
        Entry e;
        // A source text with a second part is a counted message: the singular, which is the lookup
        // key, then the plural.
        e.plural = ids.size() > 1;
        e.forms = split0(raw.str);
        const std::string why = checkTranslation(ids[0], e.plural ? std::string_view(ids[1]) : std::string_view(),
                                                 e.plural, e.forms, rule ? rule->count() : 0);
        // checkTranslation looks at the encoding of the translations only, so the key is tested
        // here, ahead of the message below that would quote it.
        if (!validUtf8(ids[0])) {
            problems.push_back("a source text that is not UTF-8 is left out");
            continue;
        }
        if (!why.empty()) {
            problems.push_back("\"" + shortText(ids[0]) + "\" shows in English: " + why);
            continue;
        }
        // If a source text occurs twice, emplace keeps the first entry.
        cat->messages_.emplace(ids[0], std::move(e));
    }
    return cat;
}

// Nothing is checked here, and each message is stored as a plain one, so findPlural gives null for
// all of them.
std::shared_ptr<const Catalogue> Catalogue::fromMessages(const std::string& language,
                                                         std::unordered_map<std::string, std::string> messages) {
    auto cat = std::make_shared<Catalogue>();
    cat->language_ = language;
    for (auto& [id, str] : messages) cat->messages_.emplace(id, Entry{{std::move(str)}, false});
    return cat;
}

// A counted message gives null here, as a plain one does in findPlural, so callers must ask with
// the matching method.
const std::string* Catalogue::find(std::string_view msgid) const {
    auto it = messages_.find(msgid);
    if (it == messages_.end() || it->second.plural) return nullptr;
    return &it->second.forms[0];
}

const std::string* Catalogue::findPlural(std::string_view msgid, unsigned long long n) const {
    auto it = messages_.find(msgid);
    if (it == messages_.end() || !it->second.plural) return nullptr;
    const int f = rule_.formFor(n);
    // The rule picks the index, and the size test gives null instead of reading past the stored
    // forms.
    return f < int(it->second.forms.size()) ? &it->second.forms[size_t(f)] : nullptr;
}

}  // namespace tb::i18n
