#pragma once
// The languages the game speaks, with what each needs beyond its catalogue: its plural rule and
// how it writes numbers. English is the source text itself and needs no catalogue; "pseudo" is
// the test language (every text longer, with accented letters) and is never offered to players.
#include <string_view>
#include <vector>

namespace tb::i18n {

struct LanguageInfo {
    std::string_view code;         // "de"; the catalogue is locale/<code>.mo
    std::string_view nativeName;   // as the language calls itself: "Deutsch"
    std::string_view pluralForms;  // the header value its catalogue must carry
    std::string_view groupSeparator;
    std::string_view decimalSeparator;
    int minGroupingDigits = 1;      // 2: four-digit numbers stay ungrouped (Spanish "1250")
    std::string_view percentSpace;  // between a number and "%": "" or a no-break space
    bool offered = true;            // in the settings' list
};

const std::vector<LanguageInfo>& languages();
// The entry for `code`, or null.
const LanguageInfo* findLanguage(std::string_view code);
const LanguageInfo& english();

}  // namespace tb::i18n
