/*
 * Turns the stored language number into a language code and puts it in use. kTable is the one list
 * behind it all: choices() is built from it, and stored() and choose() accept only numbers found
 * in choices(), so a new language needs just a new row here.
 */
#include "persistence/LanguagePref.hpp"

#include "platform/i18n/Language.hpp"
#include "platform/prefs/PrefStore.hpp"

#include <algorithm>

using namespace tb;

namespace LanguagePref {

namespace {
struct Entry {
    int choice;
    const char* code;
};
// Stored numbers: never renumber.
constexpr Entry kTable[] = {{101, "en"}, {102, "de"}, {103, "fr"}, {104, "es"}, {105, "ru"}};
}  // namespace

// Built once, on the first call, with kDevice ahead of the table's rows.
const std::vector<int>& choices() {
    static const std::vector<int> all = [] {
        std::vector<int> v{kDevice};
        for (const Entry& e : kTable) v.push_back(e.choice);
        return v;
    }();
    return all;
}

std::string codeOf(int choice) {
    // kDevice has no row, so it falls through to the system language, as does an unknown number.
    for (const Entry& e : kTable)
        if (e.choice == choice) return e.code;
    return i18n::Language::system();
}

int choiceOf(const std::string& code) {
    for (const Entry& e : kTable)
        if (code == e.code) return e.choice;
    return kDevice;
}

std::string nameOf(int choice) {
    if (choice == kDevice) return tr(N_("Device language"));
    const i18n::LanguageInfo* info = i18n::findLanguage(codeOf(choice));
    return info ? std::string(info->nativeName) : std::string();
}

int stored() {
    const int v = PrefStore::current().GetInt(KEY, kDevice);
    const auto& all = choices();
    return std::find(all.begin(), all.end(), v) != all.end() ? v : kDevice;
}

void apply() { i18n::Language::use(codeOf(stored())); }

void choose(int choice) {
    const auto& all = choices();
    // Replaced before storing, so an unknown number is never written.
    if (std::find(all.begin(), all.end(), choice) == all.end()) choice = kDevice;
    PrefStore::current().SetInt(KEY, choice);
    i18n::Language::use(codeOf(choice));
}

}  // namespace LanguagePref
