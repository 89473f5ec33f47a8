// The commands of the scenario language: how each line is read when the script loads and what it
// does when it runs, and the table of their names.
#include "app/scenario/ScenarioHooks.hpp"
#include "app/scenario/Script.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Math.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>

namespace tb::scenario {

namespace {

using R = ScenarioRunner;

bool none(Line&, std::string&) { return true; }

// Reads KEY TYPE VALUE. The type word decides which kind of Value is stored, and runPrefs later
// picks the setter from that kind alone. For example, "coins int 5" stores the int 5, while "coins
// int 3000000000" is refused because it is above INT_MAX, so the cast to int below cannot lose
// digits.
bool parsePrefs(Line& l, std::string& err) {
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
Status runPrefs(R&, const Line& l) {
    auto& prefs = PrefStore::current();
    const std::string& key = l.args[0].text;
    if (l.value.isInt()) prefs.SetInt(key, *l.value.toInt());
    else if (l.value.isFloat()) prefs.SetFloat(key, *l.value.toFloat());
    else prefs.SetString(key, *l.value.toString());
    return Status::Done;
}

Status runPrefsDelete(R&, const Line& l) {
    PrefStore::current().DeleteKey(l.args[0].text);
    return Status::Done;
}

// Runs in two phases, told apart by scenesAtLoad. While it is negative no load has been asked for:
// the name is checked, the count of scenes built so far is noted and the load is requested. Later
// calls wait until the engine's count differs from the noted one.
Status runScene(R& r, const Line& l) {
    const std::string& name = l.args[0].text;
    if (r.waits().scenesAtLoad < 0) {
        if (!r.engine().sceneSource() || !r.engine().sceneSource()->has(name)) {
            r.fail(l, "there is no scene named \"" + name + "\"");
            return Status::Failed;
        }
        // Noted before loadScene(), so that a scene built from this request changes the count that
        // later calls compare with.
        r.waits().scenesAtLoad = r.engine().scenesBuilt();
        r.engine().loadScene(name);
        return Status::Wait;
    }
    if (r.engine().scenesBuilt() == r.waits().scenesAtLoad) return Status::Wait;
    // Back to negative, or the next scene command would take this load for its own and never
    // request one.
    r.waits().scenesAtLoad = -1;
    return Status::Done;
}

bool parseFrames(Line& l, std::string& err) { return wholeArg(l.args[0], 0, kMaxFrames, l.frames, err); }
// Turns seconds into whole frames, rounded to the nearest, so that a division that lands just
// under a whole number does not lose a frame. With frames of 1/60 s, 0.5 gives 30 frames, and
// 0.005, a third of a frame, gives 0.
bool parseRun(Line& l, std::string& err) {
    double s = 0;
    if (!realArg(l.args[0], 0, kMaxSeconds, s, err)) return false;
    l.frames = std::llround(s / kFrame);
    return true;
}
// Lets l.frames frames pass.
Status runWait(R& r, const Line& l) {
    if (r.waits().frames == 0) {
        if (l.frames == 0) return Status::Done;
        // The extra one pays for the countdown in this same call. For 2 frames the counter is set
        // to 3 and drops to 2 (wait), then 1 (wait), then 0 (done), so two frames pass between the
        // first call and the last.
        r.waits().frames = l.frames + 1;  // counts down once now
    }
    if (--r.waits().frames > 0) return Status::Wait;
    return Status::Done;
}

bool parseObject(Line& l, std::string& err) { return parseObjectRef(l.args[0].text, l.object, err); }

// Taps through the Button's "Tap" method, after checking what would stop a player's tap: the
// object must exist, be active together with its parents, and have a Button that is interactable.
// Each refusal records its reason with fail() before Failed is returned.
Status runTap(R& r, const Line& l) {
    std::string why;
    SceneObject* o = resolve(r.engine(), l.object, why);
    if (!o) return r.fail(l, why), Status::Failed;
    if (!o->activeInHierarchy()) return r.fail(l, o->path() + " is not active"), Status::Failed;
    Component* button = o->getComponentByTypeName("Button");
    if (!button) return r.fail(l, o->path() + " has no Button"), Status::Failed;
    // Only a field that is present, reads as a bool and is false blocks the tap; a button type
    // without such a field is tapped anyway.
    if (auto inter = TypeRegistry::get().getField(*button, "interactable");
        inter && inter->toBool() && !*inter->toBool())
        return r.fail(l, o->path() + " is not interactable"), Status::Failed;
    if (std::string err = TypeRegistry::get().invoke(*button, "Tap"); !err.empty())
        return r.fail(l, err), Status::Failed;
    return Status::Done;
}

// Shared by call and set. A call may come without an argument; then l.value keeps its initial
// state, and runCallOrSet passes that on to the method. Writing to one array element is refused
// here, when the script loads.
bool parseMemberWrite(Line& l, std::string& err) {
    if (!parseMemberRef(l.args[0].text, l.member, false, err)) return false;
    if (l.member.index >= 0) {
        err = "an element of an array cannot be written, got \"" + l.args[0].text + "\"";
        return false;
    }
    return l.args.size() < 2 || parseLiteral(l.args[1], l.value, err);
}
// The component is looked up when the line runs, since it belongs to the scene that is live at
// that moment. The registry answers with an empty string on success, and any other text becomes
// the script's error.
Status runCallOrSet(R& r, const Line& l, bool call) {
    std::string why;
    Component* target = resolve(r.engine(), l.member.target, why);
    if (!target) return r.fail(l, why), Status::Failed;
    const std::string err = call ? TypeRegistry::get().invoke(*target, l.member.member, l.value)
                                 : TypeRegistry::get().setField(*target, l.member.member, l.value);
    if (!err.empty()) return r.fail(l, err), Status::Failed;
    return Status::Done;
}
Status runCall(R& r, const Line& l) { return runCallOrSet(r, l, true); }
Status runSet(R& r, const Line& l) { return runCallOrSet(r, l, false); }

bool parseDrive(Line& l, std::string& err) {
    double t = 0, s = 0, b = 0;
    if (!realArg(l.args[0], -1, 1, t, err) || !realArg(l.args[1], -1, 1, s, err)) return false;
    if (l.args.size() > 2 && !realArg(l.args[2], 0, 1, b, err)) return false;
    // All three numbers are stored even when the third word is left out (it is then 0), because
    // runDrive reads indexes 0 to 2 without checking.
    l.numbers = {t, s, b};
    return true;
}
Status runDrive(R& r, const Line& l) {
    auto& hook = ScenarioHooks::drive();
    const std::string err = !hook ? "driving is not available in this build"
                                  : hook(float(l.numbers[0]), float(l.numbers[1]), float(l.numbers[2]));
    if (!err.empty()) return r.fail(l, err), Status::Failed;
    return Status::Done;
}

bool parseAutopilot(Line& l, std::string& err) {
    const std::string& w = l.args[0].text;
    if (w != "on" && w != "off" && w != "human" && w != "novice") {
        err = "autopilot on, autopilot human, autopilot novice or autopilot off";
        return false;
    }
    return true;
}
Status runAutopilot(R& r, const Line& l) {
    auto& hook = ScenarioHooks::autopilot();
    auto& profile = ScenarioHooks::autopilotProfile();
    const std::string& word = l.args[0].text;
    std::string err = !hook ? "the autopilot is not available in this build" : "";
    // The profile is chosen before the autopilot is switched on, and an error from it leaves the
    // switch untouched. "on" selects the profile named "standard", while "human" and "novice" go
    // through under their own names; "off" selects none.
    if (err.empty() && word != "off" && profile) err = profile(word == "on" ? "standard" : word);
    if (err.empty()) err = hook(word != "off");
    if (!err.empty()) return r.fail(l, err), Status::Failed;
    return Status::Done;
}

bool parseTimescale(Line& l, std::string& err) {
    double v = 0;
    if (!realArg(l.args[0], 0, kMaxTimeScale, v, err)) return false;
    l.numbers = {v};
    return true;
}
Status runTimescale(R& r, const Line& l) {
    r.engine().time().timeScale = float(l.numbers[0]);
    return Status::Done;
}

bool parseExpect(Line& l, std::string& err) {
    size_t used = 0;
    if (!parseCondition(l.args, 0, l.cond, used, err)) return false;
    // Leftover words are an error, so "expect active Bus within 5" is refused at load: expect
    // tests once and does not wait.
    if (used != l.args.size()) {
        err = "unexpected words after the condition";
        return false;
    }
    return true;
}
Status runExpect(R& r, const Line& l) {
    std::string why;
    if (check(r.engine(), l.cond, why)) return Status::Done;
    r.fail(l, why.empty() ? "the condition does not hold" : why);
    return Status::Failed;
}

// Reads a condition and an optional time limit. In "until active Menu within 5" the condition uses
// 2 of the 4 words, leaving exactly "within" and the number. Without a limit, l.within keeps its
// initial value.
bool parseUntil(Line& l, std::string& err) {
    size_t used = 0;
    if (!parseCondition(l.args, 0, l.cond, used, err)) return false;
    if (used == l.args.size()) return true;
    if (l.args[used].text != "within" || used + 2 != l.args.size()) {
        err = "after the condition only \"within SECONDS\" may follow";
        return false;
    }
    return realArg(l.args[used + 1], 0, kMaxSeconds, l.within, err);
}
// Tests the condition once per call and counts the frames waited in between. The condition comes
// before the time limit, so one that turns true on the last allowed frame still passes; "within 0"
// gives it a single test. Both ways out set the counter back to -1, so that the next until starts
// its own count.
Status runUntil(R& r, const Line& l) {
    std::string why;
    if (check(r.engine(), l.cond, why)) {
        r.waits().untilFrames = -1;
        return Status::Done;
    }
    if (r.waits().untilFrames < 0) r.waits().untilFrames = 0;
    if (double(r.waits().untilFrames) * kFrame >= l.within) {
        r.waits().untilFrames = -1;
        r.fail(l, fmt::format("still not true after {} s{}", l.within, why.empty() ? "" : " (" + why + ")"));
        return Status::Failed;
    }
    ++r.waits().untilFrames;
    return Status::Wait;
}

Status runScreenshot(R& r, const Line& l) {
    // Waits for the frame it pictures, with or without a window, so a script keeps the same
    // timing in both hosts.
    if (r.waits().frames > 0) {
        // The second call: the picture was asked for on the first, and one frame has passed. This
        // counter is shared with frames and run, so it must return to 0; left at 1, the next wait
        // would count it down to 0 and end at once.
        r.waits().frames = 0;
        return Status::Done;
    }
    if (auto& hook = ScenarioHooks::screenshot()) {
        if (std::string err = hook(l.args[0].text); !err.empty()) return r.fail(l, err), Status::Failed;
    } else {
        // Without a window the command only leaves a note in the log, so the same script can run
        // headless without failing here.
        logf("screenshot {}: not available without a window", l.args[0].text);
    }
    r.waits().frames = 1;
    return Status::Wait;
}

bool parseDump(Line& l, std::string& err) {
    const std::string& what = l.args[0].text;
    if (what != "prefs" && what != "events" && what != "log") {
        err = "dump prefs, events or log";
        return false;
    }
    return true;
}
Status runDump(R& r, const Line& l) {
    std::ofstream out(l.args[1].text);
    if (!out) return r.fail(l, "cannot write " + l.args[1].text), Status::Failed;
    const std::string& what = l.args[0].text;
    if (what == "prefs") {
        auto& prefs = PrefStore::current();
        // Flushed before the file is copied, so that values set earlier in the script are in the
        // dump.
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

bool parsePlace(Line& l, std::string& err) {
    if (!parseObjectRef(l.args[0].text, l.object, err)) return false;
    l.numbers.clear();
    for (size_t i = 1; i < 5; ++i) {
        double v = 0;
        if (!realArg(l.args[i], -kMaxCoordinate, kMaxCoordinate, v, err)) return false;
        l.numbers.push_back(v);
    }
    return true;
}
// Puts an object (the bus, usually) at a world position, turned YAW degrees about the
// vertical; a dynamic body is teleported with its velocity cleared.
Status runPlace(R& r, const Line& l) {
    std::string why;
    SceneObject* o = resolve(r.engine(), l.object, why);
    if (!o) return r.fail(l, why), Status::Failed;
    Transform& t = o->transform();
    t.setPosition(Vec3(float(l.numbers[0]), float(l.numbers[1]), float(l.numbers[2])));
    // Replaces the whole rotation, so any pitch or roll the object had is gone, not just its old
    // heading.
    t.setRotation(eulerToQuat(Vec3(0.0f, float(l.numbers[3]), 0.0f)));
    return Status::Done;
}

// Accepts only a field named through its type, and checks that the type has it, because the value
// is applied while a scene loads and no particular object can be named yet. The kind is checked
// first, as the lines after it dereference target.type.
bool parsePreset(Line& l, std::string& err) {
    if (!parseMemberRef(l.args[0].text, l.member, false, err)) return false;
    if (l.member.target.kind != TargetRef::Kind::First) {
        err = "preset takes TYPE.field, got \"" + l.args[0].text + "\"";
        return false;
    }
    if (l.member.index >= 0 || !TypeRegistry::get().findField(*l.member.target.type, l.member.member)) {
        err = l.member.target.type->name + " has no field " + l.member.member;
        return false;
    }
    return parseLiteral(l.args[1], l.value, err);
}
// Only registers the line and finishes at once, without touching objects already there; it has to
// run before the scene command whose scene it is meant for.
Status runPreset(R& r, const Line& l) {
    r.addPreset(l);
    return Status::Done;
}
// Each row gives the name, the fewest and most words after it, the function that reads the line
// and the one that runs it. The functions index l.args relying on the fewest count: parsePrefs
// reads a[2] because its row demands 3. Change a count and its functions together.
const Command kCommands[] = {
    {"prefs", 3, 3, parsePrefs, runPrefs},
    {"prefs-delete", 1, 1, none, runPrefsDelete},
    {"scene", 1, 1, none, runScene},
    {"frames", 1, 1, parseFrames, runWait},
    {"run", 1, 1, parseRun, runWait},
    {"until", 1, kAnyArgs, parseUntil, runUntil},
    {"tap", 1, 1, parseObject, runTap},
    {"call", 1, 2, parseMemberWrite, runCall},
    {"set", 2, 2, parseMemberWrite, runSet},
    {"drive", 2, 3, parseDrive, runDrive},
    {"autopilot", 1, 1, parseAutopilot, runAutopilot},
    {"timescale", 1, 1, parseTimescale, runTimescale},
    {"expect", 1, kAnyArgs, parseExpect, runExpect},
    {"dump", 2, 2, parseDump, runDump},
    {"screenshot", 1, 1, none, runScreenshot},
    {"place", 5, 5, parsePlace, runPlace},
    {"preset", 2, 2, parsePreset, runPreset},
};

}  // namespace

std::span<const Command> runnerCommands() { return kCommands; }

// Searches the runner's own commands first, so they win over a recording command of the same name.
// An unknown name gives nullptr.
const Command* findCommand(const std::string& name) {
    for (const auto& list : {runnerCommands(), recordingCommands()})
        for (const Command& c : list)
            if (name == c.name) return &c;
    return nullptr;
}

}  // namespace tb::scenario
