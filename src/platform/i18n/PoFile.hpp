#pragma once
// The catalogue sources: gettext .po files (and the .pot template), read with their line numbers
// so that every problem names its file and line. The game itself reads the compiled .mo files
// (Catalogue); these are read by `townbus check-content` and the catalogue tests.
#include <string>
#include <string_view>
#include <vector>

namespace tb::i18n {

struct PoEntry {
    int line = 0;  // of its msgid
    std::string msgctxt;
    bool hasContext = false;
    std::string msgid, msgidPlural;
    bool plural = false;
    std::vector<std::string> msgstr;  // one, or msgstr[0..]
    std::vector<std::string> flags;   // from "#," lines: "fuzzy", "python-brace-format"
    bool hasFlag(std::string_view f) const;
};

struct PoProblem {
    int line = 0;
    std::string reason;
};

struct PoFile {
    std::vector<PoEntry> entries;  // the header (msgid "") included; obsolete "#~" entries left out
    std::vector<PoProblem> problems;
    const PoEntry* header() const;
    const PoEntry* find(std::string_view msgid) const;
};

PoFile parsePo(std::string_view text);

// What is wrong with `po`, the catalogue of `language`, measured against the template `pot`: its
// own syntax, its header, each message that would show in English (untranslated, fuzzy, plural
// forms or placeholders that do not match) and every message of the template it lacks or that the
// template no longer has.
std::vector<PoProblem> checkCatalogue(const PoFile& po, const std::string& language, const PoFile& pot);

// Writes a C string the way a .po file spells it, quotes included ("a\"b\n").
std::string poQuote(std::string_view s);

}  // namespace tb::i18n
