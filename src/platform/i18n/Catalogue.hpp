#pragma once
// One language's messages, read from a compiled gettext catalogue (.mo) and looked up by their
// English source text. Reading never throws: a file that is not a catalogue gives an empty one,
// and each message that would show wrongly (bad UTF-8, plural forms that do not match the
// header, placeholders that differ from the source text's) is left out, so the English text shows
// for it. Every such case is described in `problems`, which the caller logs.
#include "platform/i18n/PluralRule.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tb::i18n {

class Catalogue {
public:
    // `language` is the code the catalogue is for ("de"); the header's plural rule is checked
    // against that language's own.
    static std::shared_ptr<const Catalogue> readMo(std::string_view bytes, const std::string& language,
                                                   std::vector<std::string>& problems);

    const std::string& language() const { return language_; }
    // The translation of `msgid`, or null.
    const std::string* find(std::string_view msgid) const;
    // The form of a counted message for `n`, or null.
    const std::string* findPlural(std::string_view msgid, unsigned long long n) const;
    size_t size() const { return messages_.size(); }

    // A catalogue of the given messages (tests, the pseudo-locale).
    static std::shared_ptr<const Catalogue> fromMessages(const std::string& language,
                                                         std::unordered_map<std::string, std::string> messages);

private:
    struct Entry {
        std::vector<std::string> forms;  // one, or one per plural form
        bool plural = false;
    };
    std::string language_;
    PluralRule rule_;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> messages_;
};

// ---- rules shared by the game's reader and the checks of the catalogue sources

// The placeholders of a text ("{0}", "{1:>3}"), by their argument names, sorted; false when a brace
// is left open or a lone "}" stands in it. "{{" and "}}" are literal braces.
bool placeholders(std::string_view text, std::vector<std::string>& out);

// Why a translation would show wrongly, or empty. `forms` are the msgstr forms (one for a plain
// message); `nplurals` is the header's count (0: no usable rule).
std::string checkTranslation(std::string_view msgid, std::string_view msgidPlural, bool plural,
                             const std::vector<std::string>& forms, int nplurals);

// Reads a catalogue header (the translation of ""). Problems go to `problems`; the rule is the
// header's when it reads and agrees with the language's, else none.
std::optional<PluralRule> checkHeader(const std::string& header, const std::string& language,
                                      std::vector<std::string>& problems);

bool validUtf8(std::string_view s);

}  // namespace tb::i18n
