/*
 * Turns a catalogue's Plural-Forms value into a rule that picks the form for a count. The value is
 * split into its fields, a recursive descent parser builds an expression tree from the plural
 * part, and formFor evaluates that tree and keeps the result within the number of forms. A parse
 * error travels up as a null node, while the first message recorded is the one reported. The tree
 * is not changed once built.
 */
#include "platform/i18n/PluralRule.hpp"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace tb::i18n {

// The operator decides which members count: N uses none, Num only the value, Not only a, the
// two-sided operators a and b, and If all three.
struct PluralRule::Node {
    enum class Op { N, Num, Not, Mul, Div, Mod, Add, Sub, Lt, Le, Gt, Ge, Eq, Ne, And, Or, If } op = Op::Num;
    unsigned long long value = 0;
    std::shared_ptr<const Node> a, b, c;

    // All arithmetic is unsigned, so n-1 at n = 0 wraps to the largest value instead of giving -1.
    // Comparisons and logic give 0 or 1. With the Russian rule, 22 fails n%10==1, then passes the
    // 2 to 4 test with 22%100 >= 20, giving form 1; 11 fails both tests and gets form 2.
    unsigned long long eval(unsigned long long n) const {
        switch (op) {
            case Op::N: return n;
            case Op::Num: return value;
            case Op::Not: return !a->eval(n);
            case Op::Mul: return a->eval(n) * b->eval(n);
            case Op::Div: {
                // The divisor is worked out first and tested, since dividing an integer by zero is
                // undefined in C++.
                const unsigned long long d = b->eval(n);
                return d ? a->eval(n) / d : 0;
            }
            case Op::Mod: {
                const unsigned long long d = b->eval(n);
                return d ? a->eval(n) % d : 0;
            }
            case Op::Add: return a->eval(n) + b->eval(n);
            case Op::Sub: return a->eval(n) - b->eval(n);
            case Op::Lt: return a->eval(n) < b->eval(n);
            case Op::Le: return a->eval(n) <= b->eval(n);
            case Op::Gt: return a->eval(n) > b->eval(n);
            case Op::Ge: return a->eval(n) >= b->eval(n);
            case Op::Eq: return a->eval(n) == b->eval(n);
            case Op::Ne: return a->eval(n) != b->eval(n);
            case Op::And: return a->eval(n) && b->eval(n);
            case Op::Or: return a->eval(n) || b->eval(n);
            case Op::If: return a->eval(n) ? b->eval(n) : c->eval(n);
        }
        return 0;
    }
};

namespace {

using Node = PluralRule::Node;
using NodePtr = std::shared_ptr<const Node>;
using Op = Node::Op;

// Does not set a value, so number nodes are built by hand in primary().
NodePtr make(Op op, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr) {
    auto n = std::make_shared<Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    return n;
}

// Recursive descent over C's precedence; a nesting limit keeps a hostile header from the stack's end.
class Parser {
public:
    // Keeps only a reference: the string must live until parse() returns. A temporary passed in
    // the same expression does.
    explicit Parser(const std::string& s) : s_(s) {}

    NodePtr parse(std::string& why) {
        NodePtr e = ternary();
        skip();
        // The whole text must be used up: "n 1" reads n and then fails on the leftover "1".
        if (e && i_ < s_.size()) fail("unexpected \"" + s_.substr(i_, 8) + "\"");
        if (!why_.empty()) {
            why = why_;
            return nullptr;
        }
        return e;
    }

private:
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Takes the token only if all of it is there; otherwise just leading spaces are consumed, so
    // callers can try one token after another.
    bool eat(const char* tok) {
        skip();
        size_t k = 0;
        while (tok[k] && i_ + k < s_.size() && s_[i_ + k] == tok[k]) ++k;
        if (tok[k]) return false;
        // "<" is not the start of "<=", "!" not of "!=", "=" never alone.
        const std::string t(tok);
        // Without this, "!=" where an operand is expected would be read as a "!" followed by a
        // stray "=".
        if ((t == "<" || t == ">" || t == "!") && i_ + 1 < s_.size() && s_[i_ + 1] == '=') return false;
        i_ += k;
        return true;
    }
    NodePtr fail(std::string why) {
        // Only the first reason is kept, the one closest to the actual mistake; callers further up
        // may fail again.
        if (why_.empty()) why_ = std::move(why);
        return nullptr;
    }

    NodePtr ternary() {
        // Both ternary() and unary() count here, so each pair of parentheses costs two levels: 31
        // nested pairs around n reach exactly 64 and pass, 32 fail. Failing returns leave the
        // count raised, which does not matter because a failure ends the parse.
        if (++depth_ > 64) return fail("nested too deeply");
        NodePtr cond = binary(0);
        if (cond && eat("?")) {
            NodePtr yes = ternary();
            if (!yes) return nullptr;
            if (!eat(":")) return fail("a \"?\" without its \":\"");
            // Reading the last branch as another ternary makes chains group to the right, as in C:
            // a ? 0 : b ? 1 : 2 is a ? 0 : (b ? 1 : 2). Rules with three forms rely on it.
            NodePtr no = ternary();
            if (!no) return nullptr;
            cond = make(Op::If, cond, yes, no);
        }
        --depth_;
        return cond;
    }

    // Levels from loosest to tightest binding.
    NodePtr binary(int level) {
        struct Tok {
            const char* text;
            Op op;
        };
        // Within a level the longer token stands before its own prefix, "<=" before "<".
        static const std::vector<std::vector<Tok>> levels = {
            {{"||", Op::Or}},
            {{"&&", Op::And}},
            {{"==", Op::Eq}, {"!=", Op::Ne}},
            {{"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}},
            {{"+", Op::Add}, {"-", Op::Sub}},
            {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}},
        };
        if (level == int(levels.size())) return unary();
        NodePtr left = binary(level + 1);
        // Looping instead of recursing on the left side groups to the left: n-1-1 is (n-1)-1. The
        // right side is read one level tighter, so in n%10==1 the remainder is complete before
        // "==" is seen.
        while (left) {
            const Tok* found = nullptr;
            for (const Tok& t : levels[size_t(level)])
                if (eat(t.text)) {
                    found = &t;
                    break;
                }
            if (!found) break;
            NodePtr right = binary(level + 1);
            if (!right) return nullptr;
            left = make(found->op, left, right);
        }
        return left;
    }

    NodePtr unary() {
        // A row of "!" recurses here without passing through ternary(), so it needs its own count.
        if (++depth_ > 64) return fail("nested too deeply");
        NodePtr r;
        if (eat("!")) {
            NodePtr a = unary();
            r = a ? make(Op::Not, a) : nullptr;
        } else {
            r = primary();
        }
        --depth_;
        return r;
    }

    NodePtr primary() {
        skip();
        if (i_ >= s_.size()) return fail("the expression ends early");
        const char c = s_[i_];
        if (c == 'n') {
            // Takes one letter only; in "nn" the second is left over and parse() rejects it.
            ++i_;
            return make(Op::N);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            unsigned long long v = 0;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
                // Tested before the next digit is added, so the value stays at or below 1000000009
                // and cannot overflow.
                if (v > 100000000ULL) return fail("a number too large");
                v = v * 10 + unsigned(s_[i_] - '0');
                ++i_;
            }
            auto n = std::make_shared<Node>();
            n->op = Op::Num;
            n->value = v;
            return n;
        }
        if (eat("(")) {
            // Starts again at the loosest level, so a "?:" may stand inside parentheses. The
            // parentheses themselves leave no node.
            NodePtr e = ternary();
            if (!e) return nullptr;
            if (!eat(")")) return fail("a \"(\" without its \")\"");
            return e;
        }
        return fail(std::string("unexpected \"") + c + "\"");
    }

    const std::string& s_;
    size_t i_ = 0;
    int depth_ = 0;
    std::string why_;
};

// The value of `key=` in a "key=value; key=value" list.
std::optional<std::string> field(const std::string& s, const std::string& key) {
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(';', at);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(at, end - at);
        // The first "=" splits key from value, so the "==" inside a plural expression stays in the
        // value.
        const size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string k = part.substr(0, eq);
            while (!k.empty() && std::isspace(static_cast<unsigned char>(k.front()))) k.erase(k.begin());
            while (!k.empty() && std::isspace(static_cast<unsigned char>(k.back()))) k.pop_back();
            // The whole key must match, which keeps "nplurals" from answering for "plural". The
            // value is returned with its spaces.
            if (k == key) return part.substr(eq + 1);
        }
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

PluralRule::PluralRule() {
    std::string why;
    // A fixed expression within the grammar, so the reason is not looked at; the count keeps its
    // default of 2.
    expr_ = Parser("n != 1").parse(why);
}
PluralRule::~PluralRule() = default;
// Copies share one expression tree, which works because its nodes are const.
PluralRule::PluralRule(const PluralRule&) = default;
PluralRule& PluralRule::operator=(const PluralRule&) = default;

std::optional<PluralRule> PluralRule::parse(const std::string& pluralForms, std::string& why) {
    const auto count = field(pluralForms, "nplurals");
    const auto expr = field(pluralForms, "plural");
    if (!count || !expr) {
        why = "Plural-Forms needs nplurals=N; plural=EXPRESSION";
        return std::nullopt;
    }
    char* end = nullptr;
    const long n = std::strtol(count->c_str(), &end, 10);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Refuses a value without digits, with trailing text such as "2x", or out of range. A number
    // too big for long comes back from strtol as its limit and fails the range test too.
    if (end == count->c_str() || (end && *end) || n < 1 || n > 6) {
        why = "nplurals must be a whole number from 1 to 6, not \"" + *count + "\"";
        return std::nullopt;
    }
    std::string exprWhy;
    NodePtr e = Parser(*expr).parse(exprWhy);
    if (!e) {
        why = "the plural expression does not read: " + exprWhy;
        return std::nullopt;
    }
    // Starts out as the English rule; both of its parts are replaced.
    PluralRule r;
    r.nplurals_ = int(n);
    r.expr_ = std::move(e);
    return r;
}

int PluralRule::formFor(unsigned long long n) const {
    const unsigned long long f = expr_ ? expr_->eval(n) : (n != 1);
    // Compared while still unsigned, so a huge result cannot turn negative in the cast. With
    // nplurals=2 and plural=n, a count of 5 evaluates to 5 and gets form 1.
    return f < unsigned(nplurals_) ? int(f) : nplurals_ - 1;
}

}  // namespace tb::i18n
