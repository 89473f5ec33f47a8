#pragma once
// A catalogue's plural rule, as its header states it: "nplurals=3; plural=(n%10==1 && n%100!=11 ?
// 0 : ...);". The expression is C's: n, whole numbers, ! * / % + - < <= > >= == != && || ?: and
// parentheses. Dividing by zero gives 0, so no count can break a rule.
#include <memory>
#include <optional>
#include <string>

namespace tb::i18n {

class PluralRule {
public:
    // English's: two forms, the second for every count but 1.
    PluralRule();
    ~PluralRule();
    PluralRule(const PluralRule&);
    PluralRule& operator=(const PluralRule&);

    // Reads the header's Plural-Forms value; nothing, with `why` set, when it does not parse.
    static std::optional<PluralRule> parse(const std::string& pluralForms, std::string& why);

    int count() const { return nplurals_; }
    // The form for `n`, always within 0 .. count()-1 (a rule that says otherwise gets the last).
    int formFor(unsigned long long n) const;

    struct Node;

private:
    int nplurals_ = 2;
    std::shared_ptr<const Node> expr_;
};

}  // namespace tb::i18n
