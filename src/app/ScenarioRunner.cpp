/*
 * Loads a line-based script and plays it against a running Engine. loadText splits lines into
 * tokens, resolves `if` blocks and lets the command's parse function fill a Line, so malformed
 * numbers and unknown types are reported before anything runs. step then runs lines from pc_ until
 * one asks for a frame, fails or the script ends. Commands that span frames keep their progress in
 * the runner's counters. References cache the objects they found, and presets are kept as pointers
 * into lines_ and applied from the engine's beforeSceneWakes callback. Arguments must be set, and
 * types registered, before loading.
 */
#include "app/ScenarioRunner.hpp"

#include "app/ScenarioHooks.hpp"
#include "app/ScenarioReplay.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicle/CarController.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <fmt/format.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace tb {

// A function-local static exists from the first call on, so a hook can be installed at any point
// of start-up, whatever order static objects are built in. An empty function means that nothing
// was installed, and the commands below test for that before they call.
std::function<std::string(float, float, float)>& ScenarioHooks::drive() {
    static std::function<std::string(float, float, float)> f;
    return f;
}
// Takes "standard", "human" or "novice" from runAutopilot and returns an error text, or empty when
// the profile was accepted. It may be left empty; the autopilot is then switched on without
// choosing a profile.
std::function<std::string(const std::string&)>& ScenarioHooks::autopilotProfile() {
    static std::function<std::string(const std::string&)> f;
    return f;
}
std::function<std::string(bool)>& ScenarioHooks::autopilot() {
    static std::function<std::string(bool)> f;
    return f;
}
// Takes the word that follows `screenshot` and returns an error text, or empty. Left empty, the
// command logs a note and the script goes on.
std::function<std::string(const std::string&)>& ScenarioHooks::screenshot() {
    static std::function<std::string(const std::string&)> f;
    return f;
}
std::function<void()>& ScenarioHooks::beforeFrame() {
    static std::function<void()> f;
    return f;
}

namespace {

// Script seconds are turned into frames with this, not measured on a clock: `run 2.5` is 150
// frames however long they take to compute.
constexpr double kFrame = 1.0 / 60.0;  // the headless host's frame

// Limits of the script's numbers. A wait longer than these is a mistake, not a test.
constexpr long long kMaxFrames = 10'000'000;  // about 46 hours of frames
constexpr double kMaxSeconds = 100'000;       // about 28 hours
// Bounds both `field[N]` and `Type#N`, so the casts from long long to int after the check cannot
// lose digits.
constexpr long long kMaxIndex = 1'000'000;
// Holds for either sign, and for the yaw of `place` as well as its three coordinates.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxTimeScale = 100;

struct Token {
    std::string text;
    // Quotes make a token a text whatever it looks like: wholeArg and realArg refuse it, and
    // parseLiteral keeps "5" as a string.
    bool quoted = false;
    // The flag keeps a value from acting as a command, as `not` or as the operator of an `if`. It
    // does not fix the value's type: a bare ${N} with N=3 is still read as the whole number 3 by
    // parseLiteral.
    bool fromArgument = false;  // holds a script argument's value: data, never a word of the language
};

using Arguments = std::map<std::string, std::string>;

// ${NAME} at `i` of `line`: appends the argument's value to the token as data. A bare word cannot
// hold a space, a quote or a "#", so a value with one of them is refused there (a quoted text
// takes it).
bool expandArgument(const std::string& line, size_t& i, const Arguments& args, bool quoted, Token& t,
                    std::string& err) {
    // `i` must stand on the "$". In `a${N}b` it is 1, the brace closes at 4, the name is the
    // single character at 3, and `i` ends at 5, on the "b".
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
    // An empty value passes this check. A bare word made of nothing else still becomes a token
    // with empty text, so the line keeps the number of words it was written with.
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
    // The value is appended and `i` moves past the brace in the script line, so a "${" inside the
    // value is not expanded again.
    t.text += it->second;
    t.fromArgument = true;
    i = close + 1;
    return true;
}

// Splits a line into words and quoted texts; ${NAME} inside either becomes the argument's value,
// which stays inside its token whatever it holds.
bool tokenize(const std::string& line, const Arguments& args, std::vector<Token>& out, std::string& err) {
    size_t i = 0;
    // compare cuts the range at the end of the line, so asking at the last character is in bounds
    // and simply finds no match.
    auto isArgument = [&](size_t at) { return line.compare(at, 2, "${") == 0; };
    while (i < line.size()) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
        // A "#" starts a comment just where a token would start. Inside a word it is an ordinary
        // character, which is what lets `Type#2` and `Panel/Label#Text` be written without quotes.
        if (i >= line.size() || line[i] == '#') break;  // a comment runs to the end of the line
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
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
            // A bare word ends at white space alone. A quote in its middle is kept as a character,
            // while a word written right after a closing quote, as in `"a"b`, becomes a token of
            // its own.
            while (i < line.size() && !std::isspace((unsigned char)line[i])) {
                if (isArgument(i)) {
                    if (!expandArgument(line, i, args, false, t, err)) return false;
                } else {
                    t.text += line[i++];
                }
            }
        }
        out.push_back(t);
    }
    return true;
}

// ---- numbers: every one is read whole and range-checked here, once, when the script loads

bool looksNumeric(const std::string& s) {
    // Asks for an optional sign, an optional point and then a digit, and ignores the rest: "-.5"
    // and "3rd" pass, "-" and "inf" do not. It decides whether a word claims to be a number;
    // realNumber then refuses "3rd", because strtod stops before the end.
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i < s.size() && s[i] == '.') ++i;
    return i < s.size() && std::isdigit((unsigned char)s[i]);
}

// An optional sign and then digits to the end, at least one of them. The size is not judged here,
// so "99999999999" passes and its range is left to the callers.
bool isWholeSyntax(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit((unsigned char)s[i])) return false;
    return true;
}

// A decimal whole number that fits in a long long.
std::optional<long long> wholeNumber(const std::string& s) {
    if (!isWholeSyntax(s)) return std::nullopt;
    // from_chars does not accept a leading plus, so it is stepped over. The syntax check above has
    // already ruled out an empty text, which makes reading s[0] valid; a value too large for a
    // long long comes back as an error code and gives no number.
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    long long v = 0;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Requires strtod to use up the whole text. An overflowing number such as "1e999" comes back
// infinite and is refused, so callers can compare the result with their limits without meeting an
// infinity or a NaN.
std::optional<double> realNumber(const std::string& s) {
    if (!looksNumeric(s)) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Both limits are inclusive. On failure `out` keeps its old value and `err` names the range and
// the word as written.
bool wholeArg(const Token& t, long long lo, long long hi, long long& out, std::string& err) {
    auto v = t.quoted ? std::nullopt : wholeNumber(t.text);
    if (!v || *v < lo || *v > hi) {
        err = fmt::format("expected a whole number from {} to {}, got \"{}\"", lo, hi, t.text);
        return false;
    }
    out = *v;
    return true;
}

// Whole limits are printed in full, since {:g} would turn 1000000 into "1e+06". The 1e15 bound
// keeps the cast within a long long; FLT_MAX goes the other way and prints as "3.40282e+38".
std::string limitText(double v) {
    return std::fabs(v) < 1e15 && v == std::floor(v) ? fmt::format("{}", (long long)v) : fmt::format("{:g}", v);
}

// The counterpart of wholeArg for decimals, with inclusive limits too. The error names the limits
// through limitText so that they read as a script would write them.
bool realArg(const Token& t, double lo, double hi, double& out, std::string& err) {
    auto v = t.quoted ? std::nullopt : realNumber(t.text);
    if (!v || *v < lo || *v > hi) {
        err = fmt::format("expected a number from {} to {}, got \"{}\"", limitText(lo), limitText(hi), t.text);
        return false;
    }
    out = *v;
    return true;
}

// VALUE: "text", true/false, a 32-bit whole number, a number, or a bare word (a text).
bool parseLiteral(const Token& t, Value& out, std::string& err) {
    // The order of the tests decides the type: "5" in quotes is a text, 5 an int, 5.0 and 5e0
    // floats, and a bare word that claims to be none of these a text. `set` and `call` hand that
    // type on to the registry.
    if (t.quoted) {
        out = Value(t.text);
        return true;
    }
    if (t.text == "true" || t.text == "false") {
        out = Value(t.text == "true");
        return true;
    }
    if (isWholeSyntax(t.text)) {
        // Whole syntax that does not fit is an error and does not slip into a float, which could
        // not hold every digit: 3000000000 is refused, 3000000000.0 is taken.
        auto v = wholeNumber(t.text);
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
    // A word that starts like a number must be one. `3rd` is therefore an error here, not a text,
    // and has to be quoted.
    if (looksNumeric(t.text)) {
        auto d = realNumber(t.text);
        // The value is narrowed to float below, so a finite double such as 1e39 has to be stopped
        // first.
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

// The comparison of a condition. The words for it are in parseOp and opText, and an added operator
// needs both of them and compare.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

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

// Compares numbers as numbers, everything else by equality only.
bool compare(const Value& a, Op op, const Value& b, std::string& why) {
    // Numbers are compared when the left side converts to a float and the right side is a number.
    // The tolerance grows with the right side but not below 1e-5: against 200 it is 0.002, so
    // 200.001 counts as equal. `<=` and `>=` are widened by it, while `<` and `>` compare exactly.
    if (auto x = a.toFloat(); x && b.isNumber()) {
        const double l = *x, r = *b.toFloat();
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
    // `why` is filled here so that the condition's message tells of the unusable operator and not
    // just of the two values.
    if (op != Op::Eq && op != Op::Ne) {
        why = "only numbers can be ordered";
        return false;
    }
    // Kinds that match no branch below stay different, so `==` fails and `!=` holds for them.
    bool same = false;
    if (a.isBool() || b.isBool()) same = a.toBool() && b.toBool() && *a.toBool() == *b.toBool();
    else if (a.isString() && b.isString()) same = *a.toString() == *b.toString();
    else if (a.isObject() || b.isObject()) same = a.toObject() == b.toObject();
    return op == Op::Eq ? same : !same;
}

// The last get throws for an alternative other than a string, so a further type in the store needs
// its own test above it.
Value prefValue(const PrefStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return Value(int(*i));
    if (auto* f = std::get_if<float>(&v)) return Value(*f);
    return Value(std::get<std::string>(v));
}

// Process-wide values a script reads as `field NAME OP VALUE`; they need no live component.
using GameValue = Value (*)(const Engine&);
// The key is the whole text of the reference. The entries are functions, not values, so a script
// reads the state at the moment its condition is checked. parseMemberRef looks here before it
// looks for a type, and does so for conditions alone: `set` cannot write through this table.
const std::map<std::string, GameValue, std::less<>>& gameValues() {
    static const std::map<std::string, GameValue, std::less<>> values = {
        {"Playerprefz.RandomMode", [](const Engine&) { return Value(Playerprefz::RandomMode); }},
        {"Playerprefz.NextLevel", [](const Engine&) { return Value(Playerprefz::NextLevel); }},
        {"Playerprefz.GameCompleted", [](const Engine&) { return Value(Playerprefz::GameCompleted); }},
        {"Playerprefz.PassengerPicked", [](const Engine&) { return Value(Playerprefz::PassengerPicked); }},
        {"Playerprefz.No_passengers", [](const Engine&) { return Value(Playerprefz::No_passengers); }},
        {"Playerprefz.CurrentTimeScale", [](const Engine&) { return Value(Playerprefz::CurrentTimeScale); }},
        {"AudioListener.volume", [](const Engine&) { return Value(AudioListener::volume()); }},
        {"AudioListener.pause", [](const Engine&) { return Value(AudioListener::pause()); }},
        {"VehicleManager.mobileController",
         [](const Engine&) {
             // Given to scripts as a word, so they compare with == or !=; a controller other than
             // the steering wheel reads as "TouchButtons".
             return Value(VehicleManager::mobileController() == MobileController::SteeringWheel ? "SteeringWheel"
                                                                                                : "TouchButtons");
         }},
        {"Time.timeScale", [](const Engine& e) { return Value(e.time().timeScale); }},
    };
    return values;
}

// Compared as a whole before parseObjectRef splits at the dot, so it is not read as a field of a
// type.
const char* const kActiveVehicle = "VehicleManager.activeVehicle";

}  // namespace

// ---- references, parsed once when the script loads and resolved while it runs

// What a reference found last time. It is used again while the object lives, in the same number
// of built scenes; a condition does not search the scene every frame.
struct RefCache {
    SceneObject* object = nullptr;
    // Guards against a reused address: an object created later at the same place carries another
    // id.
    uint64_t id = 0;
    // Null when just an object was looked up, as for a path.
    Component* component = nullptr;
    // Engine::scenesBuilt at the time of the search. Once another scene has been built the search
    // is done again, even if the object survived.
    int scenes = -1;
};

// OBJECT: Path/To/Object | Type.field[index] | VehicleManager.activeVehicle
struct ScenarioRunner::ObjectRef {
    // Path is looked up in the scene, Held reads the object out of a component's field, and
    // ActiveVehicle asks VehicleManager. The kind is settled when the script loads; whether the
    // object exists is found out when the line runs.
    enum class Kind { Path, Held, ActiveVehicle } kind = Kind::Path;
    std::string text;
    const TypeInfo* type = nullptr;  // Held: the live component of this type
    std::string field;
    // -1 asks for the field itself, 0 and up for an element of it.
    int index = -1;
    RefCache cache;
};

// TARGET: Type | Type#n | OBJECT#Type | OBJECT#Transform
struct ScenarioRunner::TargetRef {
    // First prefers a component on an active object, Nth counts from 0 over active and inactive
    // ones, OnObject looks on one object, and TransformOf names an object's transform, which the
    // component lookup refuses.
    enum class Kind { First, Nth, OnObject, TransformOf } kind = Kind::First;
    std::string text;
    const TypeInfo* type = nullptr;
    int n = 0;
    // Set for OnObject and TransformOf. Copies of the TargetRef share the ObjectRef, and with it
    // what its cache holds.
    std::shared_ptr<ObjectRef> object;
    RefCache cache;
};

namespace {

using ObjectRef = ScenarioRunner::ObjectRef;
using TargetRef = ScenarioRunner::TargetRef;

// Called while a script loads, so the registry must have been filled by then. Null makes a target
// an error, while parseObjectRef takes it as a sign that the text is a path.
const TypeInfo* typeNamed(std::string_view s) { return TypeRegistry::get().find(s); }

// name or name[index], with a whole index from 0.
bool parseMember(const std::string& text, const std::string& whole, std::string& name, int& index, std::string& err) {
    index = -1;
    const size_t lb = text.find('[');
    if (lb == std::string::npos) {
        name = text;
    } else {
        long long i = 0;
        // The test for "]" comes first because it also protects the subtraction: for `a[` it fails
        // before a length is worked out. For `lives[2]` the bracket is at 5 of 8 characters, so
        // one character, "2", is read as the index.
        if (text.back() != ']' ||
            !wholeArg(Token{text.substr(lb + 1, text.size() - lb - 2), false}, 0, kMaxIndex, i, err)) {
            err = fmt::format("bad index in {}: expected [N], a whole number from 0 to {}", whole, kMaxIndex);
            return false;
        }
        name = text.substr(0, lb);
        index = int(i);
    }
    // Catches what is left over after the split: `[3]` has an empty name, and `a]` or a name with
    // "#" would otherwise reach the registry as a field that cannot exist.
    if (name.empty() || name.find_first_of("[]#") != std::string::npos) {
        err = "expected a field name in " + whole;
        return false;
    }
    return true;
}

// Text before the first dot that names a registered type makes the reference a held object, and a
// bad field is then an error with no second try as a path. Otherwise the text is a path, so object
// names may hold dots; a misspelt path shows up when the line runs.
bool parseObjectRef(const std::string& s, ObjectRef& out, std::string& err) {
    out = ObjectRef{};
    out.text = s;
    if (s.empty()) {
        err = "an object is missing";
        return false;
    }
    if (s == kActiveVehicle) {
        out.kind = ObjectRef::Kind::ActiveVehicle;
        return true;
    }
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        if (const TypeInfo* t = typeNamed(std::string_view(s).substr(0, dot))) {
            out.kind = ObjectRef::Kind::Held;
            out.type = t;
            return parseMember(s.substr(dot + 1), s, out.field, out.index, err);
        }
    }
    out.kind = ObjectRef::Kind::Path;
    return true;
}

// Splits at the last "#", so object names to the left of it may hold one themselves. Without a "#"
// the whole text has to be a component type.
bool parseTargetRef(const std::string& s, TargetRef& out, std::string& err) {
    out = TargetRef{};
    out.text = s;
    const size_t hash = s.rfind('#');
    if (hash == std::string::npos) {
        out.type = typeNamed(s);
        if (!out.type) {
            err = "unknown component type \"" + s + "\"";
            return false;
        }
        return true;
    }
    const std::string left = s.substr(0, hash), right = s.substr(hash + 1);
    // A digit after the "#" means a count, anything else a type name or Transform. `Coin#2` is the
    // third live Coin.
    if (!right.empty() && std::isdigit((unsigned char)right[0])) {
        out.kind = TargetRef::Kind::Nth;
        out.type = typeNamed(left);
        if (!out.type) {
            err = "unknown component type \"" + left + "\"";
            return false;
        }
        long long n = 0;
        if (!wholeArg(Token{right, false}, 0, kMaxIndex, n, err)) {
            err = fmt::format("bad index in {}: expected Type#N, N a whole number from 0 to {}", s, kMaxIndex);
            return false;
        }
        out.n = int(n);
        return true;
    }
    out.object = std::make_shared<ObjectRef>();
    if (!parseObjectRef(left, *out.object, err)) return false;
    // Tested before the type lookup, because a transform is reached through its object and not as
    // one of its components.
    if (right == "Transform") {
        out.kind = TargetRef::Kind::TransformOf;
        return true;
    }
    out.kind = TargetRef::Kind::OnObject;
    out.type = typeNamed(right);
    if (!out.type) {
        err = "unknown component type \"" + right + "\"";
        return false;
    }
    return true;
}

// These names must stay the same as the ones transformReading handles: read dereferences that
// function's result without testing it, relying on this check at load.
bool isTransformReading(const std::string& name) {
    return name == "position" || name == "rotation" || name == "localPosition" || name == "localRotation";
}

// Readings of a transform: world or local, position or rotation (Euler degrees in [0, 360)).
std::optional<Vec3> transformReading(const Transform& t, const std::string& name) {
    if (name == "position") return t.position();
    if (name == "rotation") return t.eulerAngles();
    if (name == "localPosition") return t.localPosition();
    if (name == "localRotation") return t.localEulerAngles();
    return std::nullopt;
}

}  // namespace

// TARGET.member as `field`, `set`, `call` and `preset` write it.
struct ScenarioRunner::MemberRef {
    std::string text;
    // When this is set, the target and the member are left empty, so read tests it before anything
    // else.
    GameValue game = nullptr;  // a process-wide value
    TargetRef target;
    std::string member;
    int index = -1;
    // Stays -1 for members that are not transform readings. A parsed transform reading has 0 to 2,
    // because parseMemberRef refuses one without an axis.
    int axis = -1;  // transform readings: 0 x, 1 y, 2 z
};

namespace {

using MemberRef = ScenarioRunner::MemberRef;

// `reading` is true for conditions and false for `set`, `call` and `preset`. It opens the
// process-wide values and the transform readings, neither of which can be written this way.
bool parseMemberRef(const std::string& s, MemberRef& out, bool reading, std::string& err) {
    out = MemberRef{};
    out.text = s;
    if (reading) {
        if (auto it = gameValues().find(s); it != gameValues().end()) {
            out.game = it->second;
            return true;
        }
    }
    // The member follows the last '.' after the last '#', or the type's '.' without a '#'.
    const size_t hash = s.rfind('#');
    // Searching from the "#" skips dots that belong to the object. In `Hud.label#Text.size` the
    // "#" is at 9 and the dot found at 14, which leaves `Hud.label#Text` as the target and `size`
    // as the member.
    size_t dot = s.find('.', hash == std::string::npos ? 0 : hash);
    if (dot == std::string::npos) {
        err = "expected TARGET.member, got \"" + s + "\"";
        return false;
    }
    std::string rest = s.substr(dot + 1);
    // "Transform" has nine letters, so its dot must be exactly ten places after the "#"; a longer
    // type name that begins the same way goes on to the ordinary branch.
    if (hash != std::string::npos && s.compare(hash + 1, 9, "Transform") == 0 && dot == hash + 10) {
        if (!parseTargetRef(s.substr(0, dot), out.target, err)) return false;
        // For `position.x` this gives the member "position" and axis 0. With no second dot the
        // axis text stays empty, the axis -1, and the reading is refused below.
        const size_t axisDot = rest.rfind('.');
        const std::string axis = axisDot == std::string::npos ? "" : rest.substr(axisDot + 1);
        out.member = axisDot == std::string::npos ? rest : rest.substr(0, axisDot);
        out.axis = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
        if (!reading) {
            err = "a transform is moved with place, not set";
            return false;
        }
        if (out.axis < 0 || !isTransformReading(out.member)) {
            err = "expected position, rotation, localPosition or localRotation and an axis .x, .y or .z, got \"" +
                rest + "\"";
            return false;
        }
        return true;
    }
    if (!parseTargetRef(s.substr(0, dot), out.target, err)) return false;
    return parseMember(rest, s, out.member, out.index, err);
}

}  // namespace

// One parsed condition of `expect` or `until`. parseCondition fills the members its kind needs and
// holds reads the same ones, so a new kind has to be added to both.
struct ScenarioRunner::Condition {
    enum class Kind {
        Active,
        Inactive,
        Enabled,
        Disabled,
        Playing,
        Text,
        Field,
        Pref,
        PrefAbsent,
        Event,
        Log,
        CountEvent,
        CountLog,
        Scene
    } kind = Kind::Active;
    bool negated = false;
    std::string subject;  // key, event name, substring, scene name
    ObjectRef object;     // active, inactive, text
    TargetRef target;     // enabled, disabled, playing
    MemberRef member;     // field
    Op op = Op::Eq;
    Value value;
    // The condition's words joined by single spaces. For a negated one it starts with "not ",
    // which check cuts off again.
    std::string describe;
};

// A script line after parsing. Which members are filled depends on the command. presets_ keeps
// addresses of these Lines, so lines_ must not grow or be reordered once the script has started.
struct ScenarioRunner::Line {
    int number = 0;
    std::string text;
    const Command* command = nullptr;
    std::vector<Token> args;
    Condition cond{};
    // Seconds that `until` waits when no `within` is given.
    double within = 600;
    long long frames = 0;
    std::vector<double> numbers;
    ObjectRef object;
    MemberRef member;
    Value value;
    std::string name;
};

// One command: its name, how many words follow it, how its line is read when the script loads
// and what it does when it runs.
struct ScenarioRunner::Command {
    // loadText checks the number of arguments against these limits before it calls parse, so parse
    // and run may index up to minArgs without a test and need one beyond it. A run function that
    // returns Failed has to call fail first, since step just stops and records no reason.
    const char* name;
    size_t minArgs, maxArgs;
    bool (*parse)(Line& line, std::string& err);
    Status (*run)(ScenarioRunner& r, const Line& line);
};

// ---- conditions

namespace {

// Reads one condition from token `from` on and sets `used` to the number of tokens it took, a
// leading `not` included, so that a caller can deal with what follows. Operands are checked as far
// as possible without a scene: syntax, types, operators and ranges.
bool parseCondition(const std::vector<Token>& a, size_t from, ScenarioRunner::Condition& c, size_t& used,
                    std::string& err) {
    using K = ScenarioRunner::Condition::Kind;
    const size_t start = from;
    // A quoted `not`, or one that came from a script argument, is no negation and ends as an
    // unknown condition.
    if (from < a.size() && a[from].text == "not" && !a[from].quoted && !a[from].fromArgument) {
        c.negated = true;
        ++from;
    }
    if (from >= a.size()) {
        err = "a condition is missing";
        return false;
    }
    const std::string& k = a[from].text;
    // `from` is the keyword's own position, so `n` counts the words after it.
    auto need = [&](size_t n) {
        if (from + n >= a.size()) {
            err = "\"" + k + "\" needs more words";
            return false;
        }
        return true;
    };
    auto opAt = [&](size_t i) {
        auto op = parseOp(a[i].text);
        if (!op) err = "expected one of == != < <= > >=, got \"" + a[i].text + "\"";
        else c.op = *op;
        return op.has_value();
    };
    size_t n = 0;
    if (k == "active" || k == "inactive") {
        if (!need(1)) return false;
        c.kind = k == "active" ? K::Active : K::Inactive;
        if (!parseObjectRef(a[from + 1].text, c.object, err)) return false;
        n = 2;
    } else if (k == "enabled" || k == "disabled" || k == "playing") {
        if (!need(1)) return false;
        c.kind = k == "enabled" ? K::Enabled : k == "disabled" ? K::Disabled : K::Playing;
        if (!parseTargetRef(a[from + 1].text, c.target, err)) return false;
        // Settled at load by type name or base type. A transform skips this test because the one
        // below has the fitting message for it.
        if (c.kind == K::Playing && c.target.kind != TargetRef::Kind::TransformOf && c.target.type &&
            !(c.target.type->name == "AudioSource" ||
              std::find(c.target.type->bases.begin(), c.target.type->bases.end(), "AudioSource") !=
                  c.target.type->bases.end())) {
            err = "playing takes an AudioSource, got \"" + a[from + 1].text + "\"";
            return false;
        }
        if (c.target.kind == TargetRef::Kind::TransformOf) {
            err = "a transform is not a component that can be " + k;
            return false;
        }
        n = 2;
    } else if (k == "text") {
        if (!need(3)) return false;
        c.kind = K::Text;
        if (!parseObjectRef(a[from + 1].text, c.object, err)) return false;
        if (!opAt(from + 2)) return false;
        if (c.op != Op::Eq && c.op != Op::Ne) {
            err = "texts compare with == or != only";
            return false;
        }
        // Kept as a text even without quotes, since labels hold strings: `text Hud/Score == 5`
        // compares with "5".
        c.value = Value(a[from + 3].text);
        n = 4;
    } else if (k == "field") {
        if (!need(3)) return false;
        c.kind = K::Field;
        if (!parseMemberRef(a[from + 1].text, c.member, true, err)) return false;
        // The literal keeps its type, so a numeric field compares as a number and a quoted value
        // does not.
        if (!opAt(from + 2) || !parseLiteral(a[from + 3], c.value, err)) return false;
        n = 4;
    } else if (k == "pref") {
        if (!need(3)) return false;
        c.kind = K::Pref;
        c.subject = a[from + 1].text;
        if (!opAt(from + 2) || !parseLiteral(a[from + 3], c.value, err)) return false;
        n = 4;
    } else if (k == "count") {
        if (!need(4)) return false;
        const std::string& what = a[from + 1].text;
        if (what != "event" && what != "log") {
            err = "count event \"NAME\" OP N or count log \"TEXT\" OP N";
            return false;
        }
        c.kind = what == "event" ? K::CountEvent : K::CountLog;
        c.subject = a[from + 2].text;
        long long v = 0;
        // Counts start at 0, which lets a script state that something has not happened with `count
        // event "X" == 0`.
        if (!opAt(from + 3) || !wholeArg(a[from + 4], 0, INT_MAX, v, err)) return false;
        c.value = Value(int(v));
        n = 5;
    } else if (k == "pref-absent" || k == "event" || k == "log" || k == "scene") {
        if (!need(1)) return false;
        c.kind = k == "pref-absent" ? K::PrefAbsent : k == "event" ? K::Event : k == "log" ? K::Log : K::Scene;
        c.subject = a[from + 1].text;
        n = 2;
    } else {
        err = "unknown condition \"" + k + "\"";
        return false;
    }
    // `not active Hud` starts at 0, moves `from` to 1 for the `not` and has n = 2 for the keyword
    // and its object, so three tokens are used.
    used = from + n - start;
    for (size_t i = start; i < start + used; ++i) c.describe += (i > start ? " " : "") + a[i].text;
    return true;
}

}  // namespace

// ---- the commands

struct ScenarioCommands {
    using Line = ScenarioRunner::Line;
    using Status = ScenarioRunner::Status;
    using R = ScenarioRunner;

    // For commands whose number of words is all that can be checked at load. A scene name, for
    // one, is looked up when its line runs.
    static bool none(Line&, std::string&) { return true; }

    // The words are KEY TYPE VALUE. The type is written out because the store keeps ints, floats
    // and strings apart: `prefs K float 1` stores a float, though a bare 1 would read as an int
    // elsewhere.
    static bool parsePrefs(Line& l, std::string& err) {
        const auto& a = l.args;
        const std::string& type = a[1].text;
        if (type == "int") {
            long long v = 0;
            if (!wholeArg(a[2], INT_MIN, INT_MAX, v, err)) return false;
            l.value = Value(int(v));
        } else if (type == "float") {
            double v = 0;
            if (!realArg(a[2], -FLT_MAX, FLT_MAX, v, err)) return false;
            l.value = Value(float(v));
        } else if (type == "string") {
            l.value = Value(a[2].text);
        } else {
            err = "the type is int, float or string";
            return false;
        }
        return true;
    }
    static Status runPrefs(R&, const Line& l) {
        auto& prefs = PrefStore::current();
        const std::string& key = l.args[0].text;
        // Goes by the type parsePrefs gave the value, not by whatever the key held before.
        if (l.value.isInt()) prefs.SetInt(key, *l.value.toInt());
        else if (l.value.isFloat()) prefs.SetFloat(key, *l.value.toFloat());
        else prefs.SetString(key, *l.value.toString());
        return Status::Done;
    }

    static Status runPrefsDelete(R&, const Line& l) {
        PrefStore::current().DeleteKey(l.args[0].text);
        return Status::Done;
    }

    // Runs in two stages, told apart by sceneCountAtLoad_. While it is negative the load is
    // requested and a frame let through; later calls wait until the engine's count of built scenes
    // has moved, so the next line meets the new scene.
    static Status runScene(R& r, const Line& l) {
        const std::string& name = l.args[0].text;
        if (r.sceneCountAtLoad_ < 0) {
            if (!r.engine_.sceneSource() || !r.engine_.sceneSource()->has(name)) {
                r.fail(l, "there is no scene named \"" + name + "\"");
                return Status::Failed;
            }
            r.sceneCountAtLoad_ = r.engine_.scenesBuilt();
            r.engine_.loadScene(name);
            return Status::Wait;
        }
        if (r.engine_.scenesBuilt() == r.sceneCountAtLoad_) return Status::Wait;
        // Back to "not started", or the next `scene` line would take itself for one already under
        // way.
        r.sceneCountAtLoad_ = -1;
        return Status::Done;
    }

    static bool parseFrames(Line& l, std::string& err) { return wholeArg(l.args[0], 0, kMaxFrames, l.frames, err); }
    static bool parseRun(Line& l, std::string& err) {
        double s = 0;
        if (!realArg(l.args[0], 0, kMaxSeconds, s, err)) return false;
        // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is one, and 0.005 s is none,
        // which makes the line pass at once.
        l.frames = std::llround(s / kFrame);
        return true;
    }
    // Lets l.frames frames pass.
    static Status runWait(R& r, const Line& l) {
        // Zero means that no wait is under way. For two frames the counter is set to 3 and the
        // calls leave 2, 1 and 0: two waits, then Done, with the counter back at zero for the next
        // command that uses it.
        if (r.waitFrames_ == 0) {
            if (l.frames == 0) return Status::Done;
            r.waitFrames_ = l.frames + 1;  // counts down once now
        }
        if (--r.waitFrames_ > 0) return Status::Wait;
        return Status::Done;
    }

    static bool parseObject(Line& l, std::string& err) { return parseObjectRef(l.args[0].text, l.object, err); }

    // Presses a button the way a player could: the object must be active and its Button
    // interactable, otherwise the script fails instead of reaching something hidden.
    static Status runTap(R& r, const Line& l) {
        std::string why;
        SceneObject* o = r.resolve(l.object, why);
        // The comma runs fail first and then yields the status, so the reason is recorded before
        // step sees Failed.
        if (!o) return r.fail(l, why), Status::Failed;
        if (!o->activeInHierarchy()) return r.fail(l, o->path() + " is not active"), Status::Failed;
        Component* button = o->getComponentByTypeName("Button");
        if (!button) return r.fail(l, o->path() + " has no Button"), Status::Failed;
        // Just a readable value of false blocks the tap; a Button without such a field goes on to
        // the invoke.
        if (auto inter = TypeRegistry::get().getField(*button, "interactable");
            inter && inter->toBool() && !*inter->toBool())
            return r.fail(l, o->path() + " is not interactable"), Status::Failed;
        if (std::string err = TypeRegistry::get().invoke(*button, "Tap"); !err.empty())
            return r.fail(l, err), Status::Failed;
        return Status::Done;
    }

    // Shared by `call` and `set`. `call` may leave out its value, in which case the method is
    // invoked with a default Value; the table requires one for `set`.
    static bool parseMemberWrite(Line& l, std::string& err) {
        if (!parseMemberRef(l.args[0].text, l.member, false, err)) return false;
        if (l.member.index >= 0) {
            err = "an element of an array cannot be written, got \"" + l.args[0].text + "\"";
            return false;
        }
        return l.args.size() < 2 || parseLiteral(l.args[1], l.value, err);
    }
    static Status runCallOrSet(R& r, const Line& l, bool call) {
        std::string why;
        Component* target = r.resolve(l.member.target, why);
        if (!target) return r.fail(l, why), Status::Failed;
        // Whether the member exists and takes this value is left to the registry, whose error text
        // becomes the reason of the failure.
        const std::string err = call ? TypeRegistry::get().invoke(*target, l.member.member, l.value)
                                     : TypeRegistry::get().setField(*target, l.member.member, l.value);
        if (!err.empty()) return r.fail(l, err), Status::Failed;
        return Status::Done;
    }
    static Status runCall(R& r, const Line& l) { return runCallOrSet(r, l, true); }
    static Status runSet(R& r, const Line& l) { return runCallOrSet(r, l, false); }

    static bool parseDrive(Line& l, std::string& err) {
        double t = 0, s = 0, b = 0;
        if (!realArg(l.args[0], -1, 1, t, err) || !realArg(l.args[1], -1, 1, s, err)) return false;
        if (l.args.size() > 2 && !realArg(l.args[2], 0, 1, b, err)) return false;
        // Three numbers are stored even when the brake is left out, as 0, because runDrive reads
        // all three.
        l.numbers = {t, s, b};
        return true;
    }
    static Status runDrive(R& r, const Line& l) {
        auto& hook = ScenarioHooks::drive();
        const std::string err = !hook ? "driving is not available in this build"
                                      : hook(float(l.numbers[0]), float(l.numbers[1]), float(l.numbers[2]));
        if (!err.empty()) return r.fail(l, err), Status::Failed;
        return Status::Done;
    }

    static bool parseAutopilot(Line& l, std::string& err) {
        const std::string& w = l.args[0].text;
        if (w != "on" && w != "off" && w != "human" && w != "novice") {
            err = "autopilot on, autopilot human, autopilot novice or autopilot off";
            return false;
        }
        return true;
    }
    // The profile is chosen before the autopilot is switched on, with `on` meaning "standard". If
    // the profile is refused, its error is kept and the switch is not touched; `off` goes straight
    // to the switch.
    static Status runAutopilot(R& r, const Line& l) {
        auto& hook = ScenarioHooks::autopilot();
        auto& profile = ScenarioHooks::autopilotProfile();
        const std::string& word = l.args[0].text;
        std::string err = !hook ? "the autopilot is not available in this build" : "";
        if (err.empty() && word != "off" && profile) err = profile(word == "on" ? "standard" : word);
        if (err.empty()) err = hook(word != "off");
        if (!err.empty()) return r.fail(l, err), Status::Failed;
        return Status::Done;
    }

    static bool parseTimescale(Line& l, std::string& err) {
        double v = 0;
        if (!realArg(l.args[0], 0, kMaxTimeScale, v, err)) return false;
        l.numbers = {v};
        return true;
    }
    static Status runTimescale(R& r, const Line& l) {
        // Waits in a script count frames and not scaled time, so `run` and the limit of `until`
        // mean the same number of frames at any scale, 0 included.
        r.engine_.time().timeScale = float(l.numbers[0]);
        return Status::Done;
    }

    static bool parseExpect(Line& l, std::string& err) {
        size_t used = 0;
        if (!parseCondition(l.args, 0, l.cond, used, err)) return false;
        // Leftover words are refused, so a `within` after an `expect` is an error and not silently
        // ignored.
        if (used != l.args.size()) {
            err = "unexpected words after the condition";
            return false;
        }
        return true;
    }
    // Checks once, in the frame the script has reached; a condition that needs time belongs in
    // `until`.
    static Status runExpect(R& r, const Line& l) {
        std::string why;
        if (r.check(l.cond, why)) return Status::Done;
        r.fail(l, why.empty() ? "the condition does not hold" : why);
        return Status::Failed;
    }

    static bool parseUntil(Line& l, std::string& err) {
        size_t used = 0;
        if (!parseCondition(l.args, 0, l.cond, used, err)) return false;
        if (used == l.args.size()) return true;
        // For `until active Hud within 5` the condition uses two of four words, so exactly the
        // keyword and its number remain.
        if (l.args[used].text != "within" || used + 2 != l.args.size()) {
            err = "after the condition only \"within SECONDS\" may follow";
            return false;
        }
        return realArg(l.args[used + 1], 0, kMaxSeconds, l.within, err);
    }
    static Status runUntil(R& r, const Line& l) {
        std::string why;
        // The condition is tested before the time, so one that comes true on the last frame still
        // passes, and `within 0` gets a single check.
        if (r.check(l.cond, why)) {
            r.untilFrames_ = -1;
            return Status::Done;
        }
        if (r.untilFrames_ < 0) r.untilFrames_ = 0;
        // With `within 0.04` the counts 0, 1 and 2 wait (2 frames are 0.033 s) and count 3, at
        // 0.05 s, fails. Both ways out put the counter back to -1, so the next `until` starts
        // afresh.
        if (double(r.untilFrames_) * kFrame >= l.within) {
            r.untilFrames_ = -1;
            r.fail(l, fmt::format("still not true after {} s{}", l.within, why.empty() ? "" : " (" + why + ")"));
            return Status::Failed;
        }
        ++r.untilFrames_;
        return Status::Wait;
    }

    static Status runScreenshot(R& r, const Line& l) {
        // Waits for the frame it pictures, with or without a window, so a script keeps the same
        // timing in both hosts.
        if (r.waitFrames_ > 0) {
            r.waitFrames_ = 0;
            return Status::Done;
        }
        if (auto& hook = ScenarioHooks::screenshot()) {
            if (std::string err = hook(l.args[0].text); !err.empty()) return r.fail(l, err), Status::Failed;
        } else {
            logf("screenshot {}: not available without a window", l.args[0].text);
        }
        // Borrows the counter of runWait, which is zero whenever no wait is under way. The next
        // call finds it positive and ends the command without asking for a second picture.
        r.waitFrames_ = 1;
        return Status::Wait;
    }

    static bool parseDump(Line& l, std::string& err) {
        const std::string& what = l.args[0].text;
        if (what != "prefs" && what != "events" && what != "log") {
            err = "dump prefs, events or log";
            return false;
        }
        return true;
    }
    static Status runDump(R& r, const Line& l) {
        // Opening the file empties an existing one, so a dump replaces the previous one of that
        // name.
        std::ofstream out(l.args[1].text);
        if (!out) return r.fail(l, "cannot write " + l.args[1].text), Status::Failed;
        const std::string& what = l.args[0].text;
        if (what == "prefs") {
            auto& prefs = PrefStore::current();
            // The copy is taken from the store's file, so values still held in memory have to be
            // written out first.
            prefs.flush();
            std::ifstream in(prefs.file());
            out << in.rdbuf();
        } else if (what == "events") {
            for (auto& e : EngineAnalytics::sent()) out << e << '\n';
        } else {
            for (auto& line : Log::lines()) out << line << '\n';
        }
        return Status::Done;
    }

    static bool parsePlace(Line& l, std::string& err) {
        if (!parseObjectRef(l.args[0].text, l.object, err)) return false;
        l.numbers.clear();
        // Arguments 1 to 3 are the position and 4 is the yaw; runPlace relies on that order in
        // l.numbers.
        for (size_t i = 1; i < 5; ++i) {
            double v = 0;
            if (!realArg(l.args[i], -kMaxCoordinate, kMaxCoordinate, v, err)) return false;
            l.numbers.push_back(v);
        }
        return true;
    }
    // Puts an object (the bus, usually) at a world position, turned YAW degrees about the
    // vertical; a dynamic body is teleported with its velocity cleared.
    static Status runPlace(R& r, const Line& l) {
        std::string why;
        SceneObject* o = r.resolve(l.object, why);
        if (!o) return r.fail(l, why), Status::Failed;
        Transform& t = o->transform();
        t.setPosition(Vec3(float(l.numbers[0]), float(l.numbers[1]), float(l.numbers[2])));
        t.setRotation(eulerToQuat(Vec3(0.0f, float(l.numbers[3]), 0.0f)));
        return Status::Done;
    }

    // Passes on the texts alone: whether a word was quoted or came from an argument is lost here.
    static std::vector<std::string> words(const Line& l) {
        std::vector<std::string> w;
        for (const Token& t : l.args) w.push_back(t.text);
        return w;
    }
    // The check returns an error text, and assigning it inside the expression both hands it to
    // loadText and turns "empty" into success.
    static bool parseRecord(Line& l, std::string& err) { return (err = ScenarioReplay::checkRecord(words(l))).empty(); }
    static bool parseReplay(Line& l, std::string& err) { return (err = ScenarioReplay::checkReplay(words(l))).empty(); }
    static Status runRecord(R& r, const Line& l) {
        if (std::string err = ScenarioReplay::record(r.engine_, words(l)); !err.empty())
            return r.fail(l, err), Status::Failed;
        return Status::Done;
    }
    static Status runReplay(R& r, const Line& l) {
        if (std::string err = ScenarioReplay::replay(r.engine_, words(l)); !err.empty())
            return r.fail(l, err), Status::Failed;
        return Status::Done;
    }

    static bool parsePreset(Line& l, std::string& err) {
        if (!parseMemberRef(l.args[0].text, l.member, false, err)) return false;
        // A preset is applied to the components of a type as scenes are built, so a single object
        // or a numbered component makes no sense here.
        if (l.member.target.kind != TargetRef::Kind::First) {
            err = "preset takes TYPE.field, got \"" + l.args[0].text + "\"";
            return false;
        }
        // The field is looked up now, unlike for `set`, whose target is known just when the line
        // runs. The value's type is still left to setField.
        if (l.member.index >= 0 || !TypeRegistry::get().findField(*l.member.target.type, l.member.member)) {
            err = l.member.target.type->name + " has no field " + l.member.member;
            return false;
        }
        return parseLiteral(l.args[1], l.value, err);
    }
    // Stores the setting for scenes built from now on; components already in the scene are not
    // touched.
    static Status runPreset(R& r, const Line& l) {
        auto& p = r.presets_;
        // A later preset with the same TYPE.field replaces the earlier one, so a component is not
        // set twice with the order deciding.
        p.erase(std::remove_if(p.begin(), p.end(), [&](const Line* o) { return o->member.text == l.member.text; }),
                p.end());
        // The address stays valid because lines_ is not changed while the script runs.
        p.push_back(&l);
        return Status::Done;
    }
};

namespace {

using C = ScenarioCommands;
// An upper limit on words for commands that take a condition. loadText also compares with it to
// pick the "needs a condition" message, so it should not be used for other commands.
constexpr size_t kAny = 64;

// Name, fewest and most arguments, parse, run. Lines keep pointers into this table. A command
// needs an entry here and nothing else to be known to loadText; `frames` and `run` differ in
// parsing alone and share runWait.
const ScenarioRunner::Command kCommands[] = {
    {"prefs", 3, 3, C::parsePrefs, C::runPrefs},
    {"prefs-delete", 1, 1, C::none, C::runPrefsDelete},
    {"scene", 1, 1, C::none, C::runScene},
    {"frames", 1, 1, C::parseFrames, C::runWait},
    {"run", 1, 1, C::parseRun, C::runWait},
    {"until", 1, kAny, C::parseUntil, C::runUntil},
    {"tap", 1, 1, C::parseObject, C::runTap},
    {"call", 1, 2, C::parseMemberWrite, C::runCall},
    {"set", 2, 2, C::parseMemberWrite, C::runSet},
    {"drive", 2, 3, C::parseDrive, C::runDrive},
    {"autopilot", 1, 1, C::parseAutopilot, C::runAutopilot},
    {"timescale", 1, 1, C::parseTimescale, C::runTimescale},
    {"expect", 1, kAny, C::parseExpect, C::runExpect},
    {"dump", 2, 2, C::parseDump, C::runDump},
    {"screenshot", 1, 1, C::none, C::runScreenshot},
    {"place", 5, 5, C::parsePlace, C::runPlace},
    {"preset", 2, 2, C::parsePreset, C::runPreset},
    {"record", 1, 1, C::parseRecord, C::runRecord},
    {"replay", 1, 1, C::parseReplay, C::runReplay},
};

const ScenarioRunner::Command* findCommand(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

// The callback captures `this`, so the runner must stay at its address while it lives. The engine
// has one such slot: a second runner on the same engine would take it over, and the destructor of
// either would empty it. The engine has to outlive the runner.
ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {
    engine_.beforeSceneWakes = [this](Scene& scene, const std::vector<SceneObject*>& roots) {
        applyPresets(scene, roots);
    };
}

ScenarioRunner::~ScenarioRunner() { engine_.beforeSceneWakes = nullptr; }

// Values are put in while the script loads, so this has to come before load. Setting a name again
// replaces its value.
void ScenarioRunner::setArgument(const std::string& name, const std::string& value) { args_[name] = value; }

bool ScenarioRunner::load(const std::string& path) {
    // A script is a few kilobytes of text; a FIFO, a device or a huge file is refused, never waited
    // on or read into memory.
    constexpr std::size_t kMaxScriptBytes = 4u << 20;
    std::string text, why;
    if (readRegularFile(path, kMaxScriptBytes, text, why) != ReadResult::Ok) {
        // A failed load also sets finished_, so a host that calls step regardless gets false at
        // once and finds the reason in error_.
        error_ = path + ": cannot read the script: " + why;
        finished_ = true;
        return false;
    }
    return loadText(text, path);
}

bool ScenarioRunner::loadText(const std::string& text, const std::string& name) {
    name_ = name;
    lines_.clear();
    std::stringstream ss(text);
    std::string raw;
    int n = 0;
    // Captures the line number and text by reference and so reports whichever line the loop is at.
    // It drops the lines read so far, because half a script must not run.
    auto bad = [&](const std::string& why) {
        error_ = fmt::format("{}:{}: {}: {}", name_, n, raw, why);
        finished_ = true;
        lines_.clear();
        return false;
    };
    // `if A == B` ... `end` blocks keep or drop their lines as the script loads, by its arguments.
    std::vector<bool> keep;
    // Runs parallel to `keep`: the line number of each open `if`, for the message about a missing
    // `end`.
    std::vector<int> openedAt;
    while (std::getline(ss, raw)) {
        ++n;
        // getline leaves the "\r" of a Windows line ending, which would otherwise show up in
        // messages and end up inside an unclosed quote.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line;
        line.number = n;
        line.text = raw;
        std::string err;
        std::vector<Token> toks;
        // Arguments are filled in before `if` blocks are looked at, so one that is missing is an
        // error even in a block that would be dropped.
        if (!tokenize(raw, args_, toks, err)) return bad(err);
        if (toks.empty()) continue;
        const std::string& word = toks[0].text;
        if (toks[0].fromArgument) return bad("a line's first word is a command, never a script argument");
        if (word == "if" && !toks[0].quoted) {
            // The operator must be written in the script itself; an argument whose value happens
            // to be "==" cannot take its place.
            const bool opWord = toks.size() > 2 && !toks[2].quoted && !toks[2].fromArgument;
            if (toks.size() < 4 || !opWord || (toks[2].text != "==" && toks[2].text != "!=" && toks[2].text != "in") ||
                (toks[2].text != "in" && toks.size() != 4))
                return bad("expected if WORD == WORD, if WORD != WORD or if WORD in WORD...");
            bool holds = false;
            if (toks[2].text == "in") {
                for (size_t i = 3; i < toks.size(); ++i) holds |= toks[i].text == toks[1].text;
            } else {
                // With MODE=hard, `if ${MODE} != easy` compares false for the words and false for
                // the operator being "==", and equal answers mean that the block is kept.
                holds = (toks[1].text == toks[3].text) == (toks[2].text == "==");
            }
            keep.push_back(holds);
            openedAt.push_back(n);
            continue;
        }
        if (word == "end" && !toks[0].quoted) {
            if (toks.size() != 1) return bad("\"end\" takes no arguments");
            if (keep.empty()) return bad("an \"end\" without its \"if\"");
            keep.pop_back();
            openedAt.pop_back();
            continue;
        }
        line.command = findCommand(word);
        if (!line.command) return bad("unknown command \"" + word + "\"");
        // The command's own name is left out, so args[0] is the first word after it.
        line.args.assign(toks.begin() + 1, toks.end());
        const Command& c = *line.command;
        if (line.args.size() < c.minArgs || line.args.size() > c.maxArgs) {
            if (c.maxArgs == kAny) err = fmt::format("\"{}\" needs a condition", c.name);
            else if (c.minArgs == c.maxArgs)
                err = fmt::format("\"{}\" takes {} argument{}", c.name, c.minArgs, c.minArgs == 1 ? "" : "s");
            else err = fmt::format("\"{}\" takes {} to {} arguments", c.name, c.minArgs, c.maxArgs);
            return bad(err);
        }
        // Lines in dropped blocks are parsed too, so a mistake in a branch is found whatever the
        // arguments are.
        if (!c.parse(line, err)) return bad(err);
        // A line stays when each `if` around it holds; outside a block the list is empty and
        // all_of gives true.
        if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) lines_.push_back(std::move(line));
    }
    if (!keep.empty()) {
        // Points the message at the innermost `if` still open, since the loop has run on to the
        // end of the script by now.
        n = openedAt.back();
        raw = "if";
        return bad("this \"if\" has no \"end\"");
    }
    return true;
}

// Records the failure with the script's name and line and stops later steps. It does not end the
// current one, so the caller still has to return Failed.
void ScenarioRunner::fail(const Line& line, const std::string& why) {
    error_ = fmt::format("{}:{}: {}: {}", name_, line.number, line.text, why);
    finished_ = true;
    log("Script failed: " + error_);
}

// Returns true when a frame should pass before the next call, and false when the script has ended
// or failed, which error_ tells apart. Lines that finish at once run one after another in the same
// call, with no frame between them.
bool ScenarioRunner::step() {
    if (finished_) return false;
    while (pc_ < lines_.size()) {
        // Presets are applied inside the engine's scene building, where a script line cannot fail.
        // The error is kept until here and reported against the `preset` line, not the one about
        // to run.
        if (presetErrorLine_) {
            fail(*presetErrorLine_, presetError_);
            return false;
        }
        const Line& line = lines_[pc_];
        const Status s = run(line);
        if (s == Status::Failed) return false;
        if (s == Status::Wait) return true;  // let a frame pass
        ++pc_;
    }
    finished_ = true;
    return false;
}

ScenarioRunner::Status ScenarioRunner::run(const Line& line) { return line.command->run(*this, line); }

void ScenarioRunner::applyPresets(Scene&, const std::vector<SceneObject*>& roots) {
    if (presets_.empty()) return;
    // Walks each root and its children without regard to whether they are active, so objects that
    // wake later have the preset as well. Types derived from the named one match through
    // isInstance.
    std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
        for (auto& c : o->components())
            for (const Line* p : presets_)
                if (p->member.target.type->isInstance && p->member.target.type->isInstance(c.get())) {
                    std::string err = TypeRegistry::get().setField(*c, p->member.member, p->value);
                    // Keeps the first error, and goes on setting the remaining components.
                    if (!err.empty() && !presetErrorLine_) {
                        presetError_ = o->path() + ": " + err;
                        presetErrorLine_ = p;
                    }
                }
        for (Transform* child : o->transform().children()) visit(child->object());
    };
    for (SceneObject* r : roots) visit(r);
}

// ---- resolving references

namespace {

// The order matters: the address may belong to an object that is gone, so the engine is asked
// whether it is alive before its id is read.
bool cacheHolds(Engine& e, const RefCache& c) {
    return c.object && c.scenes == e.scenesBuilt() && e.alive(c.object) && c.object->id() == c.id &&
        !c.object->destroyPending();
}

// Finds the component by address among those the object owns and touches it after that, so a
// cached pointer to a removed component is compared but not followed.
bool componentOn(const SceneObject& o, const Component* c) {
    for (auto& own : o.components())
        if (own.get() == c) return !c->destroyPending();
    return false;
}

// A null object is stored with id 0 and fails cacheHolds, so it just leads to a new search.
void remember(Engine& e, RefCache& cache, SceneObject* o, Component* c) {
    cache.object = o;
    cache.id = o ? o->id() : 0;
    cache.component = c;
    cache.scenes = e.scenesBuilt();
}

// Without an isInstance function the names must be equal, and derived types do not match.
bool instanceOf(const TypeInfo& t, const Component* c) {
    return t.isInstance ? t.isInstance(c) : c->typeName() == t.name;
}

// The live component of a type, one on an active object first.
Component* firstOfType(Engine& e, const TypeInfo& type, RefCache& cache) {
    // A remembered component is used while its object is active. Once that object goes inactive
    // the search is repeated, so that another active one can take its place.
    if (cacheHolds(e, cache) && cache.object->activeInHierarchy() && componentOn(*cache.object, cache.component))
        return cache.component;
    Component* inactive = nullptr;
    for (Component* c : e.allComponents()) {
        SceneObject* o = c->object();
        if (c->destroyPending() || !o || o->destroyPending() || !instanceOf(type, c)) continue;
        if (o->activeInHierarchy()) {
            remember(e, cache, o, c);
            return c;
        }
        if (!inactive) inactive = c;
    }
    cache = RefCache{};  // an inactive one is looked for again next time, in case one wakes
    return inactive;
}

}  // namespace

SceneObject* ScenarioRunner::resolve(const ObjectRef& cref, std::string& why) {
    auto& ref = const_cast<ObjectRef&>(cref);  // the cache is the runner's own
    switch (ref.kind) {
        case ObjectRef::Kind::ActiveVehicle: {
            // Asked anew each time and not cached, so the reference follows a change of the
            // player's vehicle.
            CarController* v = VehicleManager::activePlayerVehicle();
            if (!v) why = "there is no active player vehicle";
            return v ? v->object() : nullptr;
        }
        case ObjectRef::Kind::Held: {
            // Just the component that holds the field is cached. The field is read on each call,
            // so an object assigned later is picked up.
            Component* holder = firstOfType(engine_, *ref.type, ref.cache);
            if (!holder) {
                why = "no live " + ref.type->name;
                return nullptr;
            }
            auto v = TypeRegistry::get().getField(*holder, ref.field, ref.index, &why);
            if (!v) return nullptr;
            if (!v->toObject()) why = ref.text + " holds no object";
            return v->toObject();
        }
        case ObjectRef::Kind::Path: {
            // A path keeps the object found first while the cache holds, even if it is renamed or
            // moved to another parent.
            if (cacheHolds(engine_, ref.cache)) return ref.cache.object;
            SceneObject* o = engine_.findAny(ref.text);
            if (!o) {
                why = "no object " + ref.text;
                ref.cache = RefCache{};
                return nullptr;
            }
            remember(engine_, ref.cache, o, nullptr);
            return o;
        }
    }
    return nullptr;
}

Component* ScenarioRunner::resolve(const TargetRef& cref, std::string& why) {
    auto& ref = const_cast<TargetRef&>(cref);
    switch (ref.kind) {
        case TargetRef::Kind::First: {
            Component* c = firstOfType(engine_, *ref.type, ref.cache);
            if (!c) why = "no live " + ref.type->name;
            return c;
        }
        case TargetRef::Kind::Nth: {
            // While the cache holds, the number is not counted again: `Coin#1` stays the same coin
            // even after the first one is gone. A new scene starts the count over.
            if (cacheHolds(engine_, ref.cache) && componentOn(*ref.cache.object, ref.cache.component))
                return ref.cache.component;
            int seen = 0;
            for (Component* c : engine_.allComponents()) {
                if (c->destroyPending() || !instanceOf(*ref.type, c)) continue;
                // For n = 1 the first match raises `seen` to 1 and is passed over, and the second
                // is returned. If the loop runs out, `seen` is the total that the message reports.
                if (seen++ == ref.n) {
                    remember(engine_, ref.cache, c->object(), c);
                    return c;
                }
            }
            ref.cache = RefCache{};
            why = fmt::format("there are {} live {}", seen, ref.type->name);
            return nullptr;
        }
        case TargetRef::Kind::OnObject: {
            // The object has a cache of its own, and its components are searched each time; the
            // first that matches and is not about to be destroyed is taken.
            SceneObject* o = resolve(*ref.object, why);
            if (!o) return nullptr;
            for (auto& c : o->components())
                if (!c->destroyPending() && instanceOf(*ref.type, c.get())) return c.get();
            why = o->path() + " has no " + ref.type->name;
            return nullptr;
        }
        case TargetRef::Kind::TransformOf: break;
    }
    why = "a transform is not a component";
    return nullptr;
}

// A negated condition holds whenever the plain one fails, for whatever reason: `not enabled Door`
// is true as well when there is no Door. The reason is dropped then, because it explains something
// that was wanted.
bool ScenarioRunner::check(const Condition& c, std::string& why) {
    if (!c.negated) return holds(c, why);
    std::string ignored;
    if (!holds(c, ignored)) return true;
    why = "\"" + c.describe.substr(4) + "\" holds";
    return false;
}

// Gives no value, with the reason in `why`, when the object, component or field is not there. The
// process-wide values come first, as they have no target to resolve.
std::optional<Value> ScenarioRunner::read(const MemberRef& m, std::string& why) {
    if (m.game) return m.game(engine_);
    if (m.target.kind == TargetRef::Kind::TransformOf) {
        SceneObject* o = resolve(*m.target.object, why);
        if (!o) return std::nullopt;
        // Parsing accepted just the names that transformReading knows and an axis from 0 to 2, so
        // neither the dereference nor the index is tested here.
        const Vec3 v = *transformReading(o->transform(), m.member);
        return Value(v[m.axis]);
    }
    Component* target = resolve(m.target, why);
    if (!target) return std::nullopt;
    // These two names are answered by the source's own methods before the registry is asked; other
    // members of an AudioSource are read like those of any component.
    if (auto* source = dynamic_cast<AudioSource*>(target)) {
        if (m.member == "playing") return Value(source->isPlaying());
        if (m.member == "starts") return Value(source->starts());
    }
    return TypeRegistry::get().getField(*target, m.member, m.index, &why);
}

// Tells whether the plain condition is true now, and on false says why in `why`, which becomes the
// script's error. It changes nothing in the scene beyond the reference caches, so `until` can ask
// every frame.
bool ScenarioRunner::holds(const Condition& c, std::string& why) {
    using K = Condition::Kind;
    auto& prefs = PrefStore::current();
    switch (c.kind) {
        case K::Active:
        case K::Inactive: {
            std::string w;
            SceneObject* o = resolve(c.object, w);
            const bool active = o && o->activeInHierarchy();
            if (!o && c.kind == K::Active) why = w;
            // A missing object counts as inactive, so `inactive` holds for it, while `active`
            // fails with the lookup's reason.
            if (c.kind == K::Active ? active : !active) return true;
            if (why.empty()) why = c.object.text + (active ? " is active" : " is not active");
            return false;
        }
        case K::Enabled:
        case K::Disabled: {
            Component* comp = resolve(c.target, why);
            // Unlike `inactive`, `disabled` needs the component to exist: a missing one fails both
            // conditions.
            if (!comp) return false;
            if (comp->enabled() == (c.kind == K::Enabled)) return true;
            why = c.target.text + (comp->enabled() ? " is enabled" : " is disabled");
            return false;
        }
        case K::Playing: {
            Component* comp = resolve(c.target, why);
            if (!comp) return false;
            auto* source = dynamic_cast<AudioSource*>(comp);
            if (!source) {
                why = c.target.text + " is not an AudioSource";
                return false;
            }
            if (source->isPlaying()) return true;
            why = c.target.text + " is not playing";
            return false;
        }
        case K::Text: {
            SceneObject* o = resolve(c.object, why);
            if (!o) return false;
            // What the label shows: its text in the language in use.
            auto* text = o->GetComponent<Text>();
            if (!text) {
                why = o->path() + " has no Text";
                return false;
            }
            const std::string& s = text->shown();
            const bool same = s == *c.value.toString();
            if (c.op == Op::Eq ? same : !same) return true;
            why = "the text is \"" + s + "\"";
            return false;
        }
        case K::Field: {
            auto v = read(c.member, why);
            // A field that cannot be read fails with any operator, `!=` included.
            if (!v) return false;
            if (compare(*v, c.op, c.value, why)) return true;
            if (why.empty())
                why =
                    fmt::format("{} is {}, not {} {}", c.member.text, v->describe(), opText(c.op), c.value.describe());
            return false;
        }
        case K::Pref: {
            const PrefStore::Value* stored = prefs.lookup(c.subject);
            // An absent key fails with any operator too, even `!=`; `pref-absent` is the condition
            // that asks for absence.
            if (!stored) {
                why = c.subject + " is absent";
                return false;
            }
            const Value v = prefValue(*stored);
            if (compare(v, c.op, c.value, why)) return true;
            if (why.empty()) why = fmt::format("{} is {}", c.subject, v.describe());
            return false;
        }
        case K::PrefAbsent:
            if (!prefs.HasKey(c.subject)) return true;
            why = c.subject + " is present";
            return false;
        case K::Event:
            // Looks through the events sent so far, not just those since the previous line, and
            // the whole text must match.
            for (auto& e : EngineAnalytics::sent())
                if (e == c.subject) return true;
            why = "no event \"" + c.subject + "\" was sent";
            return false;
        case K::Log:
            if (Log::contains(c.subject)) return true;
            why = "the log has no \"" + c.subject + "\"";
            return false;
        case K::CountEvent:
        case K::CountLog: {
            // An event counts when it is equal to the subject, a log line when it contains it. A
            // line that holds the text twice counts once.
            int n = 0;
            if (c.kind == K::CountEvent) {
                for (auto& e : EngineAnalytics::sent()) n += e == c.subject;
            } else {
                for (auto& l : Log::lines()) n += l.find(c.subject) != std::string::npos;
            }
            if (compare(Value(n), c.op, c.value, why)) return true;
            why = fmt::format("{} \"{}\" {} {} time{}", c.kind == K::CountEvent ? "the event" : "the log line with",
                              c.subject, c.kind == K::CountEvent ? "was sent" : "appeared", n, n == 1 ? "" : "s");
            return false;
        }
        case K::Scene: {
            // Names must match exactly, and with no active scene the condition is false and the
            // message says "none".
            const Scene* s = engine_.activeScene();
            if (s && s->name == c.subject) return true;
            why = "the active scene is " + (s ? "\"" + s->name + "\"" : std::string("none"));
            return false;
        }
    }
    return false;
}

}  // namespace tb
