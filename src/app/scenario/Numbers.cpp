// Words, numbers and values of the scenario language: every number is read whole and
// range-checked here, once, when the script loads.
#include "app/scenario/Script.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace tb::scenario {

// ${NAME} at `i` of `line`: appends the argument's value to the token as data. A bare word cannot
// hold a space, a quote or a "#", so a value with one of them is refused there (a quoted text
// takes it).
namespace {

// The value goes in as it stands and is not scanned again, so a "${" or a backslash inside it
// stays plain text. `i` moves past the "}" only on success; on failure `err` says why and the
// caller gives up the line.
bool expandArgument(const std::string& line, size_t& i, const Arguments& args, bool quoted, Token& t,
                    std::string& err) {
    // With `wait ${T}` and i = 5, the "}" is found at 8, the name is the 8 - 5 - 2 = 1 character
    // from 7, "T", and reading goes on at 9.
    const size_t close = line.find('}', i + 2);
    if (close == std::string::npos) {
        err = "a ${ is not closed";
        return false;
    }
    const std::string name = line.substr(i + 2, close - i - 2);
    auto it = args.find(name);
    if (it == args.end()) {
        err = "the script needs the argument " + name + " (--script-arg " + name + "=VALUE)";
        return false;
    }
    if (!quoted) {
        for (char ch : it->second)
            if (std::isspace((unsigned char)ch) || ch == '"' || ch == '#') {
                err = fmt::format(
                    "the argument {} is \"{}\", which holds {}; a bare word cannot, so write \"${{{}}}\" in quotes",
                    name, it->second,
                    ch == '"'       ? "a quote"
                        : ch == '#' ? "a \"#\""
                                    : "a space",
                    name);
                return false;
            }
    }
    t.text += it->second;
    // The mark covers the whole token even if only a part of it came from an argument. loadText()
    // relies on it to refuse such a token as a command word or as the operator of an `if`.
    t.fromArgument = true;
    i = close + 1;
    return true;
}

}  // namespace

// Splits a line into tokens and appends them to `out`; on failure those read before the error stay
// there. A "#" starts a comment only where a token would begin, so `AudioSource#2` remains one
// word. A quoted text ends at its closing quote even without a space after it.
bool tokenize(const std::string& line, const Arguments& args, std::vector<Token>& out, std::string& err) {
    size_t i = 0;
    auto isArgument = [&](size_t at) { return line.compare(at, 2, "${") == 0; };
    while (i < line.size()) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;  // a comment runs to the end of the line
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character literally, so \" does not close the text
                // and \${ does not start an argument. A backslash at the very end of the line has
                // nothing to take and is kept as text.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else if (isArgument(i)) {
                    if (!expandArgument(line, i, args, true, t, err)) return false;
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) {
                err = "a quoted text is not closed";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace((unsigned char)line[i])) {
                if (isArgument(i)) {
                    if (!expandArgument(line, i, args, false, t, err)) return false;
                } else {
                    t.text += line[i++];
                }
            }
        }
        // An empty token is pushed too, from "" or from an argument with an empty value, so it
        // still counts as an argument of the command.
        out.push_back(t);
    }
    return true;
}

// Looks only at the start: an optional sign, an optional point, then a digit. "-.5" and "12abc"
// pass, "-", "inf" and "nan" do not. Whether the rest is a number is for realNumber() to decide.
bool looksNumeric(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i < s.size() && s[i] == '.') ++i;
    return i < s.size() && std::isdigit((unsigned char)s[i]);
}

bool isWholeSyntax(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit((unsigned char)s[i])) return false;
    return true;
}

// from_chars accepts a "-" but not a "+", so a plus is stepped over first. s[0] exists because
// isWholeSyntax() refuses an empty text. A number too big for long long gives an error code and so
// no value.
std::optional<long long> wholeNumber(const std::string& s) {
    if (!isWholeSyntax(s)) return std::nullopt;
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    long long v = 0;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// looksNumeric() comes first because strtod alone would also take leading spaces, "inf" and "nan".
// The end pointer must reach the end of the text, which refuses "12abc", and an overflow such as
// 1e999 comes back infinite and is refused as well.
std::optional<double> realNumber(const std::string& s) {
    if (!looksNumeric(s)) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A quoted token is text even if it holds digits, so "5" in quotes is refused. Both limits are
// included, and `out` is written only on success.
bool wholeArg(const Token& t, long long lo, long long hi, long long& out, std::string& err) {
    auto v = t.quoted ? std::nullopt : wholeNumber(t.text);
    if (!v || *v < lo || *v > hi) {
        err = fmt::format("expected a whole number from {} to {}, got \"{}\"", lo, hi, t.text);
        return false;
    }
    out = *v;
    return true;
}

namespace {

// Prints a whole limit without an exponent: 1000000 would read 1e+06 with {:g}. The bound of 1e15
// keeps the cast within long long; a limit such as 0.5 goes through {:g}.
std::string limitText(double v) {
    return std::fabs(v) < 1e15 && v == std::floor(v) ? fmt::format("{}", (long long)v) : fmt::format("{:g}", v);
}

}  // namespace

bool realArg(const Token& t, double lo, double hi, double& out, std::string& err) {
    auto v = t.quoted ? std::nullopt : realNumber(t.text);
    if (!v || *v < lo || *v > hi) {
        err = fmt::format("expected a number from {} to {}, got \"{}\"", limitText(lo), limitText(hi), t.text);
        return false;
    }
    out = *v;
    return true;
}

// The order of the tests decides the type. Quoted is text, then true and false, then whole
// numbers, then floats, and what is left is text: 5 is an int, 5.0 a float, "5" in quotes a text.
// The whole test must precede looksNumeric(), which also accepts 5. A word like 12abc is an error
// and does not become text.
bool parseLiteral(const Token& t, Value& out, std::string& err) {
    if (t.quoted) {
        out = Value(t.text);
        return true;
    }
    if (t.text == "true" || t.text == "false") {
        out = Value(t.text == "true");
        return true;
    }
    if (isWholeSyntax(t.text)) {
        auto v = wholeNumber(t.text);
        // Checked before the cast, which would otherwise change the number: 3000000000 is refused
        // here, while 3000000000.0 goes on to become a float.
        if (!v || *v < INT_MIN || *v > INT_MAX) {
            err = fmt::format(
                "\"{}\" is beyond a 32-bit whole number (write it with a decimal point or an exponent for a "
                "float)",
                t.text);
            return false;
        }
        out = Value(int(*v));
        return true;
    }
    if (looksNumeric(t.text)) {
        auto d = realNumber(t.text);
        // Converting a double beyond the range of float is undefined, so the size is tested before
        // the cast below.
        if (!d || std::fabs(*d) > FLT_MAX) {
            err = fmt::format("\"{}\" is not a number a float can hold", t.text);
            return false;
        }
        out = Value(float(*d));
        return true;
    }
    out = Value(t.text);
    return true;
}

std::optional<Op> parseOp(const std::string& s) {
    if (s == "==") return Op::Eq;
    if (s == "!=") return Op::Ne;
    if (s == "<") return Op::Lt;
    if (s == "<=") return Op::Le;
    if (s == ">") return Op::Gt;
    if (s == ">=") return Op::Ge;
    return std::nullopt;
}

const char* opText(Op op) {
    switch (op) {
        case Op::Eq: return "==";
        case Op::Ne: return "!=";
        case Op::Lt: return "<";
        case Op::Le: return "<=";
        case Op::Gt: return ">";
        case Op::Ge: return ">=";
    }
    return "?";
}

// Returns whether the relation holds. `why` is filled only when the two values cannot be ordered,
// so a caller has to look at it to tell that from a plain false.
bool compare(const Value& a, Op op, const Value& b, std::string& why) {
    if (auto x = a.toFloat(); x && b.isNumber()) {
        const double l = *x, r = *b.toFloat();
        // The tolerance is 1e-5 up to a right side of 1 and grows with it beyond: against 2000 it
        // is 0.02. So 2000.015 == 2000 and <= hold, yet > holds too, because < and > are strict
        // and use no tolerance.
        const double eps = 1e-5 * std::max(1.0, std::fabs(r));
        switch (op) {
            case Op::Eq: return std::fabs(l - r) <= eps;
            case Op::Ne: return std::fabs(l - r) > eps;
            case Op::Lt: return l < r;
            case Op::Le: return l <= r + eps;
            case Op::Gt: return l > r;
            case Op::Ge: return l >= r - eps;
        }
    }
    if (op != Op::Eq && op != Op::Ne) {
        why = "only numbers can be ordered";
        return false;
    }
    // Values of kinds that do not match stay "not same", which makes == false and != true without
    // an error. A bool on either side requires that both can be read as a bool.
    bool same = false;
    if (a.isBool() || b.isBool()) same = a.toBool() && b.toBool() && *a.toBool() == *b.toBool();
    else if (a.isString() && b.isString()) same = *a.toString() == *b.toString();
    else if (a.isObject() || b.isObject()) same = a.toObject() == b.toObject();
    return op == Op::Eq ? same : !same;
}

}  // namespace tb::scenario
