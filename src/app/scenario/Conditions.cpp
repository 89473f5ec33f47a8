// Conditions of the scenario language: what `expect` and `until` test, read once when the script
// loads and tested against the live engine while it runs.
#include "app/scenario/Script.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/TypeRegistry.hpp"
#include "platform/ui/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

namespace tb::scenario {

// Reads one condition starting at a[from] and reports in used how many words it took, "not"
// included; words after that are left to the caller. For "not field Bus.speed > 3 within 5" the
// four words from "field" plus "not" make used 5, and parseUntil finds "within" at index 5. On
// failure used is not set.
bool parseCondition(const std::vector<Token>& a, size_t from, Condition& c, size_t& used, std::string& err) {
    using K = Condition::Kind;
    const size_t start = from;
    // Only a bare "not" written in the script negates. A quoted one, or one that came from an
    // argument, is taken as the condition's name and rejected as unknown.
    if (from < a.size() && a[from].text == "not" && !a[from].quoted && !a[from].fromArgument) {
        c.negated = true;
        ++from;
    }
    if (from >= a.size()) {
        err = "a condition is missing";
        return false;
    }
    const std::string& k = a[from].text;
    // Checks that n words follow the condition's name. It must come before each use of those
    // words, since they, and opAt below, index the list directly.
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
        // Catches a wrong type at load when the reference names one, accepting AudioSource itself
        // and types that list it among their bases. When the type is not known yet, the check is
        // left to the cast in holds(). Transforms are let through to the next test, which has a
        // clearer message for them.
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
        // holds() treats every operator other than == as != for texts, so an ordering operator
        // must not get past this point.
        if (c.op != Op::Eq && c.op != Op::Ne) {
            err = "texts compare with == or != only";
            return false;
        }
        // Kept as text whatever it looks like: "text Score == 10" compares with the characters 10,
        // whereas field and pref read their value as a literal.
        c.value = Value(a[from + 3].text);
        n = 4;
    } else if (k == "field") {
        if (!need(3)) return false;
        c.kind = K::Field;
        if (!parseMemberRef(a[from + 1].text, c.member, true, err)) return false;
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
    used = from + n - start;
    // Rebuilds the condition's words with single spaces for messages. A negated one therefore
    // begins with "not ", which check() relies on when it cuts off the first four characters.
    for (size_t i = start; i < start + used; ++i) c.describe += (i > start ? " " : "") + a[i].text;
    return true;
}

namespace {

// Turns a stored preference into the Value type that script literals use, so that compare() can
// take both sides. After int and float the only alternative expected is a string.
Value prefValue(const PrefStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return Value(int(*i));
    if (auto* f = std::get_if<float>(&v)) return Value(*f);
    return Value(std::get<std::string>(v));
}

// Tests the condition without regard to "not", which check() handles. References are resolved anew
// on each test, because until repeats it while scenes and objects change. When the result is
// false, why tells the reason.
bool holds(Engine& engine, const Condition& c, std::string& why) {
    using K = Condition::Kind;
    auto& prefs = PrefStore::current();
    switch (c.kind) {
        case K::Active:
        case K::Inactive: {
            std::string w;
            SceneObject* o = resolve(engine, c.object, w);
            // An object that cannot be found counts as not active: "inactive" holds for it, and
            // "active" fails with the lookup's own reason.
            const bool active = o && o->activeInHierarchy();
            if (!o && c.kind == K::Active) why = w;
            if (c.kind == K::Active ? active : !active) return true;
            if (why.empty()) why = c.object.text + (active ? " is active" : " is not active");
            return false;
        }
        case K::Enabled:
        case K::Disabled: {
            // Here a missing component fails both "enabled" and "disabled". "not enabled X" is
            // thus weaker than "disabled X", as it also holds when X is not there.
            Component* comp = resolve(engine, c.target, why);
            if (!comp) return false;
            if (comp->enabled() == (c.kind == K::Enabled)) return true;
            why = c.target.text + (comp->enabled() ? " is enabled" : " is disabled");
            return false;
        }
        case K::Playing: {
            Component* comp = resolve(engine, c.target, why);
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
            SceneObject* o = resolve(engine, c.object, why);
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
            auto v = read(engine, c.member, why);
            if (!v) return false;
            // compare() may give a reason of its own; the general message is used only when it
            // left none.
            if (compare(*v, c.op, c.value, why)) return true;
            if (why.empty())
                why =
                    fmt::format("{} is {}, not {} {}", c.member.text, v->describe(), opText(c.op), c.value.describe());
            return false;
        }
        case K::Pref: {
            // A key that was never stored fails with any operator, != included. "pref coins != 5"
            // is false while coins is absent, but "not pref coins == 5" is true.
            const PrefStore::Value* stored = prefs.lookup(c.subject);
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
            int n = 0;
            if (c.kind == K::CountEvent) {
                for (auto& e : EngineAnalytics::sent()) n += e == c.subject;
            } else {
                // Counts lines, not occurrences: a line that has the text twice adds 1. Log text
                // may match any part of a line, whereas event names above must be equal as a
                // whole.
                for (auto& l : Log::lines()) n += l.find(c.subject) != std::string::npos;
            }
            if (compare(Value(n), c.op, c.value, why)) return true;
            why = fmt::format("{} \"{}\" {} {} time{}", c.kind == K::CountEvent ? "the event" : "the log line with",
                              c.subject, c.kind == K::CountEvent ? "was sent" : "appeared", n, n == 1 ? "" : "s");
            return false;
        }
        case K::Scene: {
            const Scene* s = engine.activeScene();
            if (s && s->name == c.subject) return true;
            why = "the active scene is " + (s ? "\"" + s->name + "\"" : std::string("none"));
            return false;
        }
    }
    return false;
}

}  // namespace

// Applies "not" to the result of holds(). The inner reason is dropped, since an inner failure is a
// success here, and that includes a failure to find the object. If the inner condition is true,
// the message quotes it without its "not ": "not active Bus" reports that "active Bus" holds.
bool check(Engine& engine, const Condition& c, std::string& why) {
    if (!c.negated) return holds(engine, c, why);
    std::string ignored;
    if (!holds(engine, c, ignored)) return true;
    why = "\"" + c.describe.substr(4) + "\" holds";
    return false;
}

}  // namespace tb::scenario
