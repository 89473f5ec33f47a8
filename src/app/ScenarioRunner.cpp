#include "app/ScenarioRunner.hpp"

#include "app/ScenarioHooks.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace tb {

std::function<std::string(float, float, float)>& ScenarioHooks::drive() {
    static std::function<std::string(float, float, float)> f;
    return f;
}
std::function<std::string(bool)>& ScenarioHooks::autopilot() {
    static std::function<std::string(bool)> f;
    return f;
}
std::function<std::string(const std::string&)>& ScenarioHooks::screenshot() {
    static std::function<std::string(const std::string&)> f;
    return f;
}
std::function<void()>& ScenarioHooks::beforeFrame() {
    static std::function<void()> f;
    return f;
}

namespace {

constexpr double kFrame = 1.0 / 60.0;  // the headless host's frame

struct Token {
    std::string text;
    bool quoted = false;
};

bool tokenize(const std::string& line, std::vector<Token>& out, std::string& err) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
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
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) {
                err = "a quoted text is not closed";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace((unsigned char)line[i])) t.text += line[i++];
        }
        out.push_back(t);
    }
    return true;
}

std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

Value literal(const Token& t) {
    if (t.quoted) return Value(t.text);
    if (t.text == "true") return Value(true);
    if (t.text == "false") return Value(false);
    if (auto d = number(t.text)) {
        if (t.text.find_first_of(".eE") == std::string::npos && std::fabs(*d) < 2.1e9) return Value(int(*d));
        return Value(float(*d));
    }
    return Value(t.text);
}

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
    if (op != Op::Eq && op != Op::Ne) {
        why = "only numbers can be ordered";
        return false;
    }
    bool same = false;
    if (a.isBool() || b.isBool()) same = a.toBool() && b.toBool() && *a.toBool() == *b.toBool();
    else if (a.isString() && b.isString()) same = *a.toString() == *b.toString();
    else if (a.isObject() || b.isObject()) same = a.toObject() == b.toObject();
    return op == Op::Eq ? same : !same;
}

}  // namespace

struct ScenarioRunner::Condition {
    enum class Kind { Active, Inactive, Text, Field, Pref, PrefAbsent, Event, Log, Scene } kind;
    std::string subject;  // object, target.field, key, event name, substring, scene name
    Op op = Op::Eq;
    Token value;
    std::string describe;
};

struct ScenarioRunner::Line {
    int number = 0;
    std::string text;
    std::string command;
    std::vector<Token> args;
    Condition cond{};
    double within = 600;
};

namespace {

bool parseCondition(const std::vector<Token>& a, size_t from, ScenarioRunner::Condition& c, size_t& used, std::string& err) {
    using K = ScenarioRunner::Condition::Kind;
    if (from >= a.size()) {
        err = "a condition is missing";
        return false;
    }
    const std::string& k = a[from].text;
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
    if (k == "active" || k == "inactive") {
        if (!need(1)) return false;
        c.kind = k == "active" ? K::Active : K::Inactive;
        c.subject = a[from + 1].text;
        used = 2;
    } else if (k == "text") {
        if (!need(3)) return false;
        c.kind = K::Text;
        c.subject = a[from + 1].text;
        if (!opAt(from + 2)) return false;
        if (c.op != Op::Eq && c.op != Op::Ne) {
            err = "texts compare with == or != only";
            return false;
        }
        c.value = a[from + 3];
        used = 4;
    } else if (k == "field" || k == "pref") {
        if (!need(3)) return false;
        c.kind = k == "field" ? K::Field : K::Pref;
        c.subject = a[from + 1].text;
        if (!opAt(from + 2)) return false;
        c.value = a[from + 3];
        used = 4;
        if (c.kind == K::Field && c.subject.find('.') == std::string::npos) {
            err = "expected TARGET.field, got \"" + c.subject + "\"";
            return false;
        }
    } else if (k == "pref-absent" || k == "event" || k == "log" || k == "scene") {
        if (!need(1)) return false;
        c.kind = k == "pref-absent" ? K::PrefAbsent : k == "event" ? K::Event : k == "log" ? K::Log : K::Scene;
        c.subject = a[from + 1].text;
        used = 2;
    } else {
        err = "unknown condition \"" + k + "\"";
        return false;
    }
    for (size_t i = from; i < from + used; ++i) c.describe += (i > from ? " " : "") + a[i].text;
    return true;
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {}
ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        error_ = path + ": cannot open the script";
        finished_ = true;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), path);
}

bool ScenarioRunner::loadText(const std::string& text, const std::string& name) {
    name_ = name;
    lines_.clear();
    std::stringstream ss(text);
    std::string raw;
    int n = 0;
    auto bad = [&](const std::string& why) {
        error_ = fmt::format("{}:{}: {}: {}", name_, n, raw, why);
        finished_ = true;
        return false;
    };
    while (std::getline(ss, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line;
        line.number = n;
        line.text = raw;
        std::string err;
        std::vector<Token> toks;
        if (!tokenize(raw, toks, err)) return bad(err);
        if (toks.empty()) continue;
        line.command = toks[0].text;
        line.args.assign(toks.begin() + 1, toks.end());
        const auto& a = line.args;
        const std::string& c = line.command;
        auto count = [&](size_t lo, size_t hi) {
            if (a.size() < lo || a.size() > hi) {
                err = lo == hi ? fmt::format("\"{}\" takes {} argument{}", c, lo, lo == 1 ? "" : "s")
                               : fmt::format("\"{}\" takes {} to {} arguments", c, lo, hi);
                return false;
            }
            return true;
        };
        auto num = [&](size_t i) {
            if (!number(a[i].text) || a[i].quoted) {
                err = "expected a number, got \"" + a[i].text + "\"";
                return false;
            }
            return true;
        };
        bool ok = true;
        if (c == "prefs") {
            ok = count(3, 3);
            if (ok && a[1].text != "int" && a[1].text != "float" && a[1].text != "string") {
                err = "the type is int, float or string";
                ok = false;
            }
            if (ok && a[1].text != "string") ok = num(2);
            if (ok && a[1].text == "int" && a[2].text.find_first_of(".eE") != std::string::npos) {
                err = "an int value is a whole number";
                ok = false;
            }
        } else if (c == "prefs-delete" || c == "scene" || c == "tap" || c == "screenshot") {
            ok = count(1, 1);
        } else if (c == "frames" || c == "run" || c == "timescale") {
            ok = count(1, 1) && num(0);
        } else if (c == "call") {
            ok = count(1, 2);
            if (ok && a[0].text.find('.') == std::string::npos) {
                err = "expected TARGET.operation";
                ok = false;
            }
        } else if (c == "set") {
            ok = count(2, 2);
            if (ok && a[0].text.find('.') == std::string::npos) {
                err = "expected TARGET.field";
                ok = false;
            }
        } else if (c == "drive") {
            ok = count(2, 3) && num(0) && num(1) && (a.size() < 3 || num(2));
        } else if (c == "autopilot") {
            ok = count(1, 1);
            if (ok && a[0].text != "on" && a[0].text != "off") {
                err = "autopilot on or autopilot off";
                ok = false;
            }
        } else if (c == "expect" || c == "until") {
            size_t used = 0;
            ok = parseCondition(a, 0, line.cond, used, err);
            if (ok && c == "until" && used < a.size()) {
                if (a[used].text != "within" || used + 2 != a.size() || !number(a[used + 1].text)) {
                    err = "after the condition only \"within SECONDS\" may follow";
                    ok = false;
                } else {
                    line.within = *number(a[used + 1].text);
                }
            } else if (ok && used != a.size()) {
                err = "unexpected words after the condition";
                ok = false;
            }
        } else if (c == "dump") {
            ok = count(2, 2);
            if (ok && a[0].text != "prefs" && a[0].text != "events" && a[0].text != "log") {
                err = "dump prefs, events or log";
                ok = false;
            }
        } else {
            err = "unknown command \"" + c + "\"";
            ok = false;
        }
        if (!ok) return bad(err);
        lines_.push_back(std::move(line));
    }
    return true;
}

void ScenarioRunner::fail(const Line& line, const std::string& why) {
    error_ = fmt::format("{}:{}: {}: {}", name_, line.number, line.text, why);
    finished_ = true;
    log("Script failed: " + error_);
}

bool ScenarioRunner::step() {
    if (finished_) return false;
    while (pc_ < lines_.size()) {
        const Line& line = lines_[pc_];
        if (!run(line)) {
            if (finished_) return false;
            return true;  // waits: let a frame pass
        }
        ++pc_;
    }
    finished_ = true;
    return false;
}

// Runs one command. True when it is done; false when it waits for frames (or failed).
bool ScenarioRunner::run(const Line& line) {
    const auto& a = line.args;
    const std::string& c = line.command;
    auto& prefs = PrefStore::current();
    if (c == "prefs") {
        const std::string& key = a[0].text;
        if (a[1].text == "int") prefs.SetInt(key, int(*number(a[2].text)));
        else if (a[1].text == "float") prefs.SetFloat(key, float(*number(a[2].text)));
        else prefs.SetString(key, a[2].text);
        return true;
    }
    if (c == "prefs-delete") {
        prefs.DeleteKey(a[0].text);
        return true;
    }
    if (c == "scene") {
        if (sceneCountAtLoad_ < 0) {
            if (!engine_.sceneSource() || !engine_.sceneSource()->has(a[0].text)) {
                fail(line, "there is no scene named \"" + a[0].text + "\"");
                return false;
            }
            sceneCountAtLoad_ = engine_.scenesBuilt();
            engine_.loadScene(a[0].text);
            return false;
        }
        if (engine_.scenesBuilt() == sceneCountAtLoad_) return false;
        sceneCountAtLoad_ = -1;
        return true;
    }
    if (c == "frames" || c == "run") {
        if (waitFrames_ == 0) {
            const double v = *number(a[0].text);
            waitFrames_ = c == "frames" ? (long long)std::llround(v) : (long long)std::llround(v / kFrame);
            if (waitFrames_ <= 0) return true;
            waitFrames_ += 1;  // counts down once now
        }
        if (--waitFrames_ > 0) return false;
        return true;
    }
    if (c == "tap") {
        std::string why;
        SceneObject* o = resolveObject(a[0].text, why);
        if (!o) {
            fail(line, why);
            return false;
        }
        if (!o->activeInHierarchy()) {
            fail(line, o->path() + " is not active");
            return false;
        }
        Component* button = o->getComponentByTypeName("Button");
        if (!button) {
            fail(line, o->path() + " has no Button");
            return false;
        }
        if (auto inter = TypeRegistry::get().getField(*button, "interactable"); inter && inter->toBool() && !*inter->toBool()) {
            fail(line, o->path() + " is not interactable");
            return false;
        }
        const std::string err = TypeRegistry::get().invoke(*button, "Tap");
        if (!err.empty()) {
            fail(line, err);
            return false;
        }
        return true;
    }
    if (c == "call" || c == "set") {
        const std::string& ref = a[0].text;
        const size_t dot = ref.rfind('.');
        std::string why;
        Component* target = resolveTarget(ref.substr(0, dot), why);
        if (!target) {
            fail(line, why);
            return false;
        }
        const std::string member = ref.substr(dot + 1);
        std::string err;
        if (c == "call") err = TypeRegistry::get().invoke(*target, member, a.size() > 1 ? literal(a[1]) : Value());
        else err = TypeRegistry::get().setField(*target, member, literal(a[1]));
        if (!err.empty()) {
            fail(line, err);
            return false;
        }
        return true;
    }
    if (c == "drive" || c == "autopilot") {
        std::string err;
        if (c == "drive") {
            auto& hook = ScenarioHooks::drive();
            if (!hook) err = "driving is not available in this build yet";
            else err = hook(float(*number(a[0].text)), float(*number(a[1].text)), a.size() > 2 ? float(*number(a[2].text)) : 0.0f);
        } else {
            auto& hook = ScenarioHooks::autopilot();
            if (!hook) err = "the autopilot is not available in this build yet";
            else err = hook(a[0].text == "on");
        }
        if (!err.empty()) {
            fail(line, err);
            return false;
        }
        return true;
    }
    if (c == "timescale") {
        engine_.time().timeScale = std::max(0.0f, float(*number(a[0].text)));
        return true;
    }
    if (c == "expect") {
        std::string why;
        if (!check(line.cond, why)) {
            fail(line, why.empty() ? "the condition does not hold" : why);
            return false;
        }
        return true;
    }
    if (c == "until") {
        std::string why;
        if (check(line.cond, why)) {
            untilFrames_ = -1;
            return true;
        }
        if (untilFrames_ < 0) untilFrames_ = 0;
        if (double(untilFrames_) * kFrame >= line.within) {
            untilFrames_ = -1;
            fail(line, fmt::format("still not true after {} s{}", line.within, why.empty() ? "" : " (" + why + ")"));
            return false;
        }
        ++untilFrames_;
        return false;
    }
    if (c == "screenshot") {
        // Waits for the frame it pictures, with or without a window, so a script keeps the same
        // timing in both hosts.
        if (waitFrames_ > 0) {
            waitFrames_ = 0;
            return true;
        }
        if (auto& hook = ScenarioHooks::screenshot()) {
            if (std::string err = hook(a[0].text); !err.empty()) {
                fail(line, err);
                return false;
            }
        } else {
            logf("screenshot {}: not available without a window", a[0].text);
        }
        waitFrames_ = 1;
        return false;
    }
    if (c == "dump") {
        std::ofstream out(a[1].text);
        if (!out) {
            fail(line, "cannot write " + a[1].text);
            return false;
        }
        if (a[0].text == "prefs") {
            prefs.flush();
            std::ifstream in(prefs.file());
            out << in.rdbuf();
        } else if (a[0].text == "events") {
            for (auto& e : EngineAnalytics::sent()) out << e << '\n';
        } else {
            for (auto& l : Log::lines()) out << l << '\n';
        }
        return true;
    }
    fail(line, "unknown command");
    return false;
}

namespace {

bool isTypeName(const std::string& s) { return TypeRegistry::get().find(s) != nullptr; }

// Live components of a registered type, active ones first, each group in find order.
std::vector<Component*> liveOfType(Engine& e, const std::string& type) {
    std::vector<Component*> active, inactive;
    for (Component* c : e.allComponents()) {
        if (c->destroyPending() || !c->gameObject() || c->gameObject()->destroyPending()) continue;
        if (!isInstanceOf(*c, type)) continue;
        (c->gameObject()->activeInHierarchy() ? active : inactive).push_back(c);
    }
    active.insert(active.end(), inactive.begin(), inactive.end());
    return active;
}

}  // namespace

// OBJECT: Path/To/Object, or Type.field[index] (the object held in that field of the live Type).
SceneObject* ScenarioRunner::resolveObject(const std::string& ref, std::string& why) {
    const size_t dot = ref.find('.');
    if (dot != std::string::npos && isTypeName(ref.substr(0, dot))) {
        const std::string type = ref.substr(0, dot);
        std::string field = ref.substr(dot + 1);
        int index = -1;
        if (auto lb = field.find('['); lb != std::string::npos && field.back() == ']') {
            auto n = number(field.substr(lb + 1, field.size() - lb - 2));
            if (!n) {
                why = "bad index in " + ref;
                return nullptr;
            }
            index = int(*n);
            field = field.substr(0, lb);
        }
        auto comps = liveOfType(engine_, type);
        if (comps.empty()) {
            why = "no live " + type;
            return nullptr;
        }
        auto v = TypeRegistry::get().getField(*comps.front(), field, index, &why);
        if (!v) return nullptr;
        if (!v->toObject()) {
            why = ref + " holds no object";
            return nullptr;
        }
        return v->toObject();
    }
    SceneObject* o = engine_.findAny(ref);
    if (!o) why = "no object " + ref;
    return o;
}

// TARGET: Type | Type#n | OBJECT#Type.
Component* ScenarioRunner::resolveTarget(const std::string& ref, std::string& why) {
    const size_t hash = ref.rfind('#');
    if (hash == std::string::npos) {
        if (!isTypeName(ref)) {
            why = "unknown component type \"" + ref + "\"";
            return nullptr;
        }
        auto comps = liveOfType(engine_, ref);
        if (comps.empty()) why = "no live " + ref;
        return comps.empty() ? nullptr : comps.front();
    }
    const std::string left = ref.substr(0, hash), right = ref.substr(hash + 1);
    if (auto n = number(right); n && isTypeName(left)) {
        std::vector<Component*> all;
        for (Component* c : engine_.allComponents())
            if (!c->destroyPending() && isInstanceOf(*c, left)) all.push_back(c);
        const size_t i = size_t(*n);
        if (*n < 0 || i >= all.size()) {
            why = fmt::format("there are {} live {}", all.size(), left);
            return nullptr;
        }
        return all[i];
    }
    if (!isTypeName(right)) {
        why = "unknown component type \"" + right + "\"";
        return nullptr;
    }
    SceneObject* o = resolveObject(left, why);
    if (!o) return nullptr;
    Component* c = o->getComponentByTypeName(right);
    if (!c) why = o->path() + " has no " + right;
    return c;
}

bool ScenarioRunner::check(const Condition& c, std::string& why) {
    using K = Condition::Kind;
    auto& prefs = PrefStore::current();
    switch (c.kind) {
        case K::Active:
        case K::Inactive: {
            std::string w;
            SceneObject* o = resolveObject(c.subject, w);
            const bool active = o && o->activeInHierarchy();
            if (!o && c.kind == K::Active) why = w;
            if (c.kind == K::Active ? active : !active) return true;
            if (why.empty()) why = c.subject + (active ? " is active" : " is not active");
            return false;
        }
        case K::Text: {
            SceneObject* o = resolveObject(c.subject, why);
            if (!o) return false;
            Component* text = o->getComponentByTypeName("Text");
            if (!text) {
                why = o->path() + " has no Text";
                return false;
            }
            auto v = TypeRegistry::get().getField(*text, "text", -1, &why);
            if (!v) return false;
            const std::string s = v->toString().value_or("");
            const bool same = s == c.value.text;
            if (c.op == Op::Eq ? same : !same) return true;
            why = "the text is \"" + s + "\"";
            return false;
        }
        case K::Field: {
            const size_t dot = c.subject.rfind('.');
            Component* target = resolveTarget(c.subject.substr(0, dot), why);
            if (!target) return false;
            std::string field = c.subject.substr(dot + 1);
            int index = -1;
            if (auto lb = field.find('['); lb != std::string::npos && field.back() == ']') {
                index = int(number(field.substr(lb + 1, field.size() - lb - 2)).value_or(-1));
                field = field.substr(0, lb);
            }
            auto v = TypeRegistry::get().getField(*target, field, index, &why);
            if (!v) return false;
            if (compare(*v, c.op, literal(c.value), why)) return true;
            if (why.empty()) why = fmt::format("{} is {}, not {} {}", c.subject, v->describe(), opText(c.op), c.value.text);
            return false;
        }
        case K::Pref: {
            const std::string& key = c.subject;
            if (!prefs.HasKey(key)) {
                why = key + " is absent";
                return false;
            }
            Value v;
            if (prefs.GetInt(key, 1) == prefs.GetInt(key, 2)) v = Value(prefs.GetInt(key));
            else if (prefs.GetFloat(key, 1) == prefs.GetFloat(key, 2)) v = Value(prefs.GetFloat(key));
            else v = Value(prefs.GetString(key));
            if (compare(v, c.op, literal(c.value), why)) return true;
            if (why.empty()) why = fmt::format("{} is {}", key, v.describe());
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
        case K::Scene: {
            const Scene* s = engine_.activeScene();
            if (s && s->name == c.subject) return true;
            why = "the active scene is " + (s ? "\"" + s->name + "\"" : std::string("none"));
            return false;
        }
    }
    return false;
}

}  // namespace tb
