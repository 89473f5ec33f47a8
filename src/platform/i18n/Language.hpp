#pragma once
// The language the game shows its texts in, and the lookups every text goes through.
//
// Texts are looked up by their English source text (the gettext msgid). `tr` translates now;
// `N_` only marks a literal for the extractor (tools/i18n/extract.py) where the text is handed to
// a label, which translates what it holds when it is drawn (Text::shown). A text that is not in
// the catalogue shows as it is, so English needs no catalogue at all.
//
// The language belongs to the running engine (each engine starts in English until the game
// chooses); the device's own language is process-wide and set by the host.
#include "platform/i18n/Languages.hpp"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Marks a literal as a text to translate, for the extractor; it stays the literal.
#define N_(text) text

namespace tb::i18n {

class Catalogue;

class Language {
public:
    // The code in use: "en" until something else is chosen.
    static const std::string& current();
    static const LanguageInfo& info();
    // Switches to a language of languages() at once: its catalogue is read (from the first
    // catalogue folder that has locale/<code>.mo) and its number format set. Problems with the
    // catalogue are logged and only cost the messages they touch. An unknown code changes nothing
    // and returns false.
    static bool use(const std::string& code);
    // Changes each time the language or its catalogue changes (texts compare it to re-translate).
    static int generation();
    // The catalogue in use, if any (tests).
    static std::shared_ptr<const Catalogue> catalogue();
    // Puts a catalogue in use directly under the current language (tests).
    static void useCatalogue(std::shared_ptr<const Catalogue> cat);

    // The device's language, as the host reads it from the system (default "en").
    static std::string system();
    static void setSystem(const std::string& code);
    // The system's language from POSIX locale variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as
    // gettext reads them): the first language of ours they name, English for C, POSIX, unset or a
    // language we do not have.
    static std::string fromLocale(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
    static std::string fromEnvironment();

    // Where catalogues are looked for, in order: the content folder's locale/ (an installed game)
    // and locale/ beside the executable (a game run from its build folder, where the build puts
    // the compiled catalogues).
    static std::vector<std::filesystem::path> catalogueDirs();
    static void setCatalogueDirs(std::vector<std::filesystem::path> dirs);  // empty: the default
};

// The current language's text for `msgid` (msgid itself when it has none).
std::string tr(const std::string& msgid);
// A counted text: the form for `n` (English: `one` for 1, else `many`).
std::string trn(const std::string& one, const std::string& many, unsigned long long n);
// tr, then "{0}", "{1}", ... replaced by the arguments in order (numbers formatted by the caller).
std::string trf(const std::string& msgid, std::initializer_list<std::string> args);
// Replaces "{0}", "{1}", ... in `pattern`; "{{" and "}}" are braces. Never throws: a placeholder
// without an argument stays as it is.
std::string substitute(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace tb::i18n

namespace tb {
using i18n::tr;
using i18n::trf;
using i18n::trn;
}  // namespace tb
