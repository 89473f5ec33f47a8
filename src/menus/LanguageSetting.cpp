/*
 * Changes the language choice held by LanguagePref and rebuilds the label from the stored value
 * afterwards, so no copy is kept here.
 */
#include "menus/LanguageSetting.hpp"

#include "persistence/LanguagePref.hpp"
#include "platform/core/Log.hpp"
#include "platform/i18n/Languages.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

using namespace tb;

void LanguageSetting::OnEnable() { show(); }

void LanguageSetting::Next() { step(1); }
void LanguageSetting::Previous() { step(-1); }

void LanguageSetting::Choose(const std::string& code) {
    // An unknown code leaves the stored choice as it was; "device" skips the lookup.
    if (code != "device" && !i18n::findLanguage(code)) {
        logf("LanguageSetting: no language \"{}\"", code);
        return;
    }
    LanguagePref::choose(code == "device" ? LanguagePref::kDevice : LanguagePref::choiceOf(code));
    show();
}

void LanguageSetting::step(int by) {
    const auto& all = LanguagePref::choices();
    const auto it = std::find(all.begin(), all.end(), LanguagePref::stored());
    const int at = it == all.end() ? 0 : int(it - all.begin());
    const int n = int(all.size());
    // Adding n keeps the index from going negative: with 5 choices, stepping back from 0 gives -1,
    // then 4. The list must not be empty, as n is the divisor.
    LanguagePref::choose(all[size_t(((at + by) % n + n) % n)]);
    show();
}

void LanguageSetting::show() {
    if (!label) return;
    const int choice = LanguagePref::stored();
    label->compose([choice] { return LanguagePref::nameOf(choice); });
}

TB_REGISTER_TYPE(LanguageSetting) {
    TB_FIELD(label);
    TB_OP(Next);
    TB_OP(Previous);
    TB_OP(Choose);
}
