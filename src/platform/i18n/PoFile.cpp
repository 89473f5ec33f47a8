/*
 * Reads gettext .po text into entries, checks a language's entries against the template, and
 * writes texts back in quoted form. The parser goes line by line, gathers one entry at a time and
 * stores it when the next one starts; a bad line is noted with its number and reading goes on, so
 * one pass can report many problems. The catalogue check starts from those problems, takes the
 * number of plural forms from the header, then compares in both directions: entries against the
 * template, and template texts against the entries.
 */
#include "platform/i18n/PoFile.hpp"

#include "platform/i18n/Catalogue.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace tb::i18n {

bool PoEntry::hasFlag(std::string_view f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }

// The header is the entry with an empty msgid and no context; null when the file has none.
const PoEntry* PoFile::header() const {
    for (const PoEntry& e : entries)
        if (e.msgid.empty() && !e.hasContext) return &e;
    return nullptr;
}

// Skips entries with a context and refuses the empty msgid, so the header is not found as a text.
// Of two entries for one text the first is returned.
const PoEntry* PoFile::find(std::string_view msgid) const {
    for (const PoEntry& e : entries)
        if (!e.hasContext && e.msgid == msgid && !msgid.empty()) return &e;
    return nullptr;
}

namespace {

// The result is a view into the same characters and lives only as long as they do.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A quoted C string at the start of `s`; false with `why` set when it is not one.
bool unquote(std::string_view s, std::string& out, std::string& why) {
    s = trim(s);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        why = "expected a text in double quotes";
        return false;
    }
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // Escaped quotes are consumed together with their backslash below, so one seen here is
        // unescaped.
        if (c == '"') {
            why = "a double quote inside a text must be written \\\"";
            return false;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // The backslash is the last character before the closing quote, so there is nothing left
        // for it to escape.
        if (i + 2 >= s.size()) {
            why = "a text ends in a lone backslash";
            return false;
        }
        c = s[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case '\\':
            case '"':
            case '\'':
            case '?': out += c; break;
            default:
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    // Up to two more octal digits, stopping before the closing quote. For \101 the
                    // value goes 1, then 1*8+0 = 8, then 8*8+1 = 65, the letter A.
                    for (int k = 0; k < 2 && i + 2 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++k)
                        v = v * 8 + (s[++i] - '0');
                    out += char(v);
                } else {
                    why = std::string("unknown escape \\") + c;
                    return false;
                }
        }
    }
    return true;
}

}  // namespace

PoFile parsePo(std::string_view text) {
    PoFile po;
    // Flag lines stand before their msgid, so flags wait here until it comes.
    std::vector<std::string> pendingFlags;
    PoEntry cur;
    bool open = false;  // cur holds a msgid
    // The text that a following line of only a quoted string extends. Null when there is none,
    // after an entry is stored or a keyword is refused.
    std::string* target = nullptr;
    // The last accepted keyword of the current entry; it decides which keywords may follow.
    enum class Last { None, Ctxt, Id, IdPlural, Str } last = Last::None;
    // Stores the current entry, or reports it if no msgstr came, and clears the state. Without an
    // open msgid it does nothing, so it can be called at each possible boundary.
    auto finish = [&] {
        if (!open) return;
        if (cur.msgstr.empty()) po.problems.push_back({cur.line, "a msgid without its msgstr"});
        else po.entries.push_back(cur);
        cur = PoEntry{};
        open = false;
        target = nullptr;
        last = Last::None;
    };
    int lineNo = 0;
    size_t at = 0;
    // An empty text, or one ending in a newline, still gives one last empty line, hence <=. After
    // the last line `at` is past the end, which also stops the loop for branches that simply
    // continue.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view t = trim(line);
        if (t.empty()) {
            // A blank line does not end an entry; the next msgid or msgctxt does, or a comment
            // after its msgstr.
            if (end == text.size()) break;
            continue;
        }
        if (t[0] == '#') {
            if (t.size() > 1 && t[1] == '~') continue;  // obsolete
            if (t.size() > 1 && t[1] == ',') {
                // After a msgstr these flags belong to the next entry, so the current one is
                // stored first.
                if (last == Last::Str) finish();
                std::string_view rest = t.substr(2);
                // "#, fuzzy, c-format" gives the two flags "fuzzy" and "c-format"; empty parts are
                // dropped.
                while (!rest.empty()) {
                    const size_t comma = rest.find(',');
                    const std::string_view f = trim(rest.substr(0, comma));
                    if (!f.empty()) pendingFlags.emplace_back(f);
                    if (comma == std::string_view::npos) break;
                    rest.remove_prefix(comma + 1);
                }
            } else if (last == Last::Str) {
                finish();
            }
            if (end == text.size()) break;
            continue;
        }
        std::string why, value;
        if (t[0] == '"') {
            if (!target) {
                po.problems.push_back({lineNo, "a text that continues nothing"});
            } else if (!unquote(t, value, why)) {
                po.problems.push_back({lineNo, why});
            } else {
                *target += value;
            }
            if (end == text.size()) break;
            continue;
        }
        const size_t sp = t.find_first_of(" \t");
        const std::string_view key = t.substr(0, sp);
        // A keyword with nothing after it gets an empty rest, which unquote then refuses.
        const std::string_view rest = sp == std::string_view::npos ? std::string_view() : t.substr(sp);
        if (!unquote(rest, value, why)) {
            po.problems.push_back({lineNo, std::string(key) + ": " + why});
            if (end == text.size()) break;
            continue;
        }
        if (key == "msgctxt") {
            finish();
            // The entry starts here but is not open until its msgid arrives; a context alone is
            // not stored.
            cur = PoEntry{};
            cur.hasContext = true;
            cur.msgctxt = value;
            cur.line = lineNo;
            target = &cur.msgctxt;
            last = Last::Ctxt;
        } else if (key == "msgid") {
            // After a msgctxt the entry has already been started and holds the context, so it must
            // not be reset.
            if (last != Last::Ctxt) {
                finish();
                cur = PoEntry{};
            }
            cur.line = lineNo;
            cur.msgid = value;
            cur.flags = std::move(pendingFlags);
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // entry's flags are collected.
            pendingFlags.clear();
            open = true;
            target = &cur.msgid;
            last = Last::Id;
        } else if (key == "msgid_plural") {
            if (last != Last::Id) {
                po.problems.push_back({lineNo, "msgid_plural must follow its msgid"});
            } else {
                cur.plural = true;
                cur.msgidPlural = value;
                target = &cur.msgidPlural;
                last = Last::IdPlural;
            }
        } else if (key == "msgstr") {
            if (!open || last == Last::Str || last == Last::Ctxt) {
                po.problems.push_back({lineNo, "msgstr without its msgid"});
                target = nullptr;
            } else if (cur.plural) {
                po.problems.push_back({lineNo, "a counted message needs msgstr[0], msgstr[1], ..."});
                target = nullptr;
            } else {
                cur.msgstr.push_back(value);
                // Taken after push_back, since a growing vector moves its strings and an older
                // pointer would dangle.
                target = &cur.msgstr.back();
                last = Last::Str;
            }
        } else if (key.substr(0, 7) == "msgstr[" && key.back() == ']') {
            // The key starts with the seven characters "msgstr[" and ends in "]", so it has at
            // least eight and the length cannot wrap. For msgstr[12] that is 10 - 8 = 2 digits.
            const std::string_view num = key.substr(7, key.size() - 8);
            const bool digits =
                !num.empty() && std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!open || !cur.plural) {
                po.problems.push_back({lineNo, "msgstr[N] belongs to a message with msgid_plural"});
                target = nullptr;
            } else if (!digits || num.size() > 2 || std::stoul(std::string(num)) != cur.msgstr.size()) {
                // Forms must come in order from 0 without gaps or repeats: after msgstr[0] only
                // msgstr[1] is accepted. The digit and length tests come first, so stoul cannot
                // throw.
                po.problems.push_back({lineNo, fmt::format("expected msgstr[{}]", cur.msgstr.size())});
                target = nullptr;
            } else {
                cur.msgstr.push_back(value);
                target = &cur.msgstr.back();
                last = Last::Str;
            }
        } else {
            po.problems.push_back({lineNo, "unknown keyword \"" + std::string(key) + "\""});
            target = nullptr;
        }
        if (end == text.size()) break;
    }
    // No further keyword follows the last entry, so it is stored here.
    finish();
    // Two entries for one text: the second never shows.
    std::set<std::pair<std::string, std::string>> seen;
    // An entry without a context is keyed by a single NUL character, which keeps it apart from one
    // with an empty msgctxt.
    for (const PoEntry& e : po.entries)
        if (!seen.insert({e.hasContext ? e.msgctxt : std::string(1, '\0'), e.msgid}).second)
            po.problems.push_back({e.line, "\"" + e.msgid + "\" is here twice"});
    // Unfinished entries and duplicates are reported with earlier line numbers than the place
    // where they are noticed. The stable sort keeps the order of problems on the same line.
    std::stable_sort(po.problems.begin(), po.problems.end(),
                     [](const PoProblem& a, const PoProblem& b) { return a.line < b.line; });
    return po;
}

// An entry is reported for the first check it fails and the rest are skipped, so one mistake does
// not produce a string of follow-ups.
std::vector<PoProblem> checkCatalogue(const PoFile& po, const std::string& language, const PoFile& pot) {
    std::vector<PoProblem> out = po.problems;
    const PoEntry* header = po.header();
    // Stays 0 when there is no header or its plural rule gives no result.
    int nplurals = 0;
    if (!header) {
        out.push_back({1, "no header (the entry msgid \"\")"});
    } else {
        std::vector<std::string> hp;
        const auto rule = checkHeader(header->msgstr.empty() ? std::string() : header->msgstr[0], language, hp);
        for (auto& p : hp) out.push_back({header->line, "header: " + p});
        if (rule) nplurals = rule->count();
    }
    for (const PoEntry& e : po.entries) {
        if (e.msgid.empty() && !e.hasContext) continue;
        if (e.hasContext) {
            out.push_back({e.line, "the game's texts have no msgctxt"});
            continue;
        }
        const PoEntry* source = pot.find(e.msgid);
        if (!source) {
            out.push_back({e.line, "\"" + e.msgid + "\" is not in the template (delete it or mark it #~)"});
            continue;
        }
        if (source->plural != e.plural) {
            out.push_back(
                {e.line, "\"" + e.msgid + "\" is " + (source->plural ? "" : "not ") + "counted in the template"});
            continue;
        }
        // True only when every form is empty; an entry with some forms filled goes on to the later
        // checks.
        const bool untranslated =
            std::all_of(e.msgstr.begin(), e.msgstr.end(), [](const std::string& s) { return s.empty(); });
        if (untranslated) {
            out.push_back({e.line, "\"" + e.msgid + "\" is not translated"});
            continue;
        }
        // Comes after the empty test, so a fuzzy entry without a text is reported as not
        // translated.
        if (e.hasFlag("fuzzy")) {
            out.push_back({e.line, "\"" + e.msgid + "\" is marked fuzzy: check the translation and remove the mark"});
            continue;
        }
        const std::string why = checkTranslation(e.msgid, e.msgidPlural, e.plural, e.msgstr, nplurals);
        if (!why.empty()) out.push_back({e.line, "\"" + e.msgid + "\": " + why});
    }
    for (const PoEntry& t : pot.entries) {
        if (t.msgid.empty()) continue;
        if (!po.find(t.msgid))
            out.push_back({1, "misses \"" + t.msgid + "\" (template line " + std::to_string(t.line) + ")"});
    }
    std::stable_sort(out.begin(), out.end(), [](const PoProblem& a, const PoProblem& b) { return a.line < b.line; });
    return out;
}

// The result fits on one line, since newlines become \n. Quotes and backslashes are escaped so
// that unquote gives the same text back; other bytes, UTF-8 included, pass unchanged.
std::string poQuote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

}  // namespace tb::i18n
