/*
 * Holds the fixed table of languages and finds entries in it by code.
 */
#include "platform/i18n/Languages.hpp"

namespace tb::i18n {

namespace {
// U+00A0 no-break space and U+202F narrow no-break space: a number never breaks across lines.
constexpr std::string_view kNbsp = "\xC2\xA0";
constexpr std::string_view kNarrowNbsp = "\xE2\x80\xAF";
// Gives form 0 for 1 and form 1 for 0, 2 and up.
constexpr std::string_view kTwoForms = "nplurals=2; plural=(n != 1);";
}  // namespace

const std::vector<LanguageInfo>& languages() {
    // English must stay first, because english() returns the front. The string views point at
    // literals, so entries and pointers to them stay valid.
    static const std::vector<LanguageInfo> all = {
        {"en", "English", kTwoForms, ",", ".", 1, "", true},
        {"de", "Deutsch", kTwoForms, ".", ",", 1, kNbsp, true},
        {"fr", "Français", "nplurals=2; plural=(n > 1);", kNarrowNbsp, ",", 1, kNarrowNbsp, true},
        {"es", "Español", kTwoForms, ".", ",", 2, kNbsp, true},
        {"ru", "Русский",
         "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         kNbsp, ",", 1, kNbsp, true},
        {"pseudo", "Pseudo", kTwoForms, ",", ".", 1, "", false},
    };
    return all;
}

// The match is exact and case-sensitive: "DE" or "de_DE" finds nothing, so locale names must be
// cut down first.
const LanguageInfo* findLanguage(std::string_view code) {
    for (const LanguageInfo& l : languages())
        if (l.code == code) return &l;
    return nullptr;
}

const LanguageInfo& english() { return languages().front(); }

}  // namespace tb::i18n
