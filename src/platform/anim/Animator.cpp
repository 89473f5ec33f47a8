/*
 * Runs an object's named animation states and reads them from content. The codec and its helpers
 * turn JSON into states whose events are sorted by time; a bad clip or event is reported through
 * the load context and reading goes on. At run time Awake picks the default state, Update feeds
 * frame time to advance, and advance moves the playhead, fires the events it passes and follows
 * `next` when a clip ends. State changes go through enter, which raises generation_; advance
 * compares that number after an event to notice that the operation it called has switched the
 * state.
 */
#include "platform/anim/Animator.hpp"

#include "platform/anim/AnimatorLooks.hpp"
#include "platform/core/Time.hpp"
#include "platform/scene/Register.hpp"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

// Whole numbers stay integers when jsonInt32 accepts them and are otherwise read as floats, so 3
// gives an int and 3.5 a float. Success can leave err untouched, so the caller must pass it in
// empty.
Value eventArg(const json& a, std::string& err) {
    if (a.is_boolean()) return Value(a.get<bool>());
    if (a.is_number()) {
        int i = 0;
        float f = 0;
        if (a.is_number_integer() && jsonInt32(a, i).empty()) return Value(i);
        err = jsonFloat(a, f);
        return err.empty() ? Value(f) : Value();
    }
    if (a.is_string()) return Value(a.get<std::string>());
    err = "an event argument is a boolean, number or string";
    return {};
}

// Reports every key of j that is not in keys instead of stopping at the first. j must be an
// object.
template <class F>
bool onlyKeys(const json& j, LoadContext& ctx, const std::string& at, std::initializer_list<const char*> keys, F&&) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
            ctx.errorAt(at + "/" + it.key(), "unknown field \"" + it.key() + "\"");
            ok = false;
        }
    return ok;
}

// A missing key leaves out at the value it had, and so does a value outside lo..hi, which is
// reported at its own path. Both limits are allowed.
std::string number(const json& j, const char* key, float& out, float lo, float hi, LoadContext& ctx,
                   const std::string& at) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_number() || !(it->get<double>() >= lo && it->get<double>() <= hi)) {
        ctx.errorAt(at + "/" + key, "expected a number from " + fmt::format("{}", lo) + " to " + fmt::format("{}", hi));
        return "bad";
    }
    out = it->get<float>();
    return {};
}

void loadClip(AnimationClip& clip, const json& j, LoadContext& ctx, const std::string& at) {
    if (!j.is_object()) {
        ctx.errorAt(at, "expected a clip {\"length\", \"loop\", \"events\"}");
        return;
    }
    onlyKeys(j, ctx, at, {"length", "loop", "events"}, 0);
    // The length has to be read before the events, which are checked against it: when it is absent
    // it stays 0, and an event at 0.5 is reported as past the end.
    number(j, "length", clip.length, 0, 3600, ctx, at);
    if (auto l = j.find("loop"); l != j.end()) {
        if (l->is_boolean()) clip.loop = l->get<bool>();
        else ctx.errorAt(at + "/loop", "expected true or false");
    }
    if (auto ev = j.find("events"); ev != j.end()) {
        if (!ev->is_array()) {
            ctx.errorAt(at + "/events", "expected an array of events");
            return;
        }
        for (size_t i = 0; i < ev->size(); ++i) {
            const json& e = (*ev)[i];
            const std::string eat = at + "/events/" + std::to_string(i);
            if (!e.is_object()) {
                ctx.errorAt(eat, "expected an event {\"time\", \"function\"}");
                continue;
            }
            onlyKeys(e, ctx, eat, {"time", "function", "arg"}, 0);
            AnimationEvent out;
            number(e, "time", out.time, 0, 3600, ctx, eat);
            if (out.time > clip.length) ctx.errorAt(eat + "/time", "the event lies after the end of the clip");
            auto f = e.find("function");
            if (f == e.end() || !f->is_string() || f->get<std::string>().empty()) {
                ctx.errorAt(eat + "/function", "an event needs the name of the operation to call");
                continue;
            }
            out.function = f->get<std::string>();
            if (auto a = e.find("arg"); a != e.end()) {
                std::string err;
                out.arg = eventArg(*a, err);
                out.hasArg = err.empty();
                if (!err.empty()) ctx.errorAt(eat + "/arg", err);
            }
            clip.events.push_back(out);
        }
        // advance fires events in list order, so the list must be sorted; the stable sort keeps
        // events with equal times in the order they were authored.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
}

}  // namespace

template <>
struct FieldCodec<AnimatorState> {
    static std::string load(AnimatorState& s, const json& j, LoadContext& ctx) {
        if (!j.is_object()) return "expected a state {\"name\", \"clip\"}, got " + jsonTypeName(j);
        const std::string at = ctx.pointer;
        onlyKeys(j, ctx, at, {"name", "clip", "look", "lookAmount", "speed", "next"}, 0);
        // States are looked up by name, so a missing or empty one is an error and ends the reading
        // of this state here.
        auto n = j.find("name");
        if (n == j.end() || !n->is_string() || n->get<std::string>().empty()) return "a state needs a name";
        s.name = n->get<std::string>();
        if (auto c = j.find("clip"); c != j.end()) loadClip(s.clip, *c, ctx, at + "/clip");
        for (const char* key : {"look", "next"}) {
            auto it = j.find(key);
            if (it == j.end()) continue;
            if (!it->is_string()) ctx.errorAt(at + "/" + key, "expected a string");
            else (std::string(key) == "look" ? s.look : s.next) = it->get<std::string>();
        }
        number(j, "lookAmount", s.lookAmount, 0, 100, ctx, at);
        number(j, "speed", s.speed, 0, 100, ctx, at);
        return {};
    }
    static Value get(const AnimatorState& s) { return Value(s.name); }
    static std::string set(AnimatorState&, const Value& v) { return "a state cannot be set from " + v.describe(); }
};

TB_REGISTER_TYPE(Animator) {
    TB_FIELD(states);
    TB_FIELD(defaultState);
    TB_FIELD(speed);
    TB_FIELD(unscaledTime);
    TB_OP(Play);
    TB_OP(Rebind);
}

bool Animator::hasState(const std::string& name) const {
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == name; });
}

// Null before the first enter, when there are no states, or when `states` has shrunk below the
// index. The pointer goes into `states`, so it lasts only until that vector changes.
const AnimatorState* Animator::current() const {
    return current_ >= 0 && current_ < int(states.size()) ? &states[size_t(current_)] : nullptr;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    const AnimatorState* s = current();
    return s ? s->name : none;
}

// After two full loops of a 2 second clip, 0.5 seconds into the third, this gives 2 + 0.5 / 2 =
// 2.25. A state without a length gives 0, which avoids the division.
float Animator::normalizedTime() const {
    const AnimatorState* s = current();
    if (!s || s->clip.length <= 0) return 0.0f;
    return float(loops_) + time_ / s->clip.length;
}

// The generation rises even when the same state is entered again, so advance stops walking the old
// run in that case too.
void Animator::enter(int index) {
    current_ = index;
    time_ = 0;
    total_ = 0;
    loops_ = 0;
    ++generation_;
}

// Takes the first state with that name and restarts it even if it is already current.
void Animator::Play(const std::string& state) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) {
            enter(int(i));
            return;
        }
    logf("Animator on {}: no state \"{}\"", object() ? object()->path() : std::string("?"), state);
}

void Animator::Rebind() {
    // Falls back to the first state when defaultState is empty or matches none, and to -1 when
    // there are no states.
    int index = states.empty() ? -1 : 0;
    for (size_t i = 0; i < states.size(); ++i)
        if (!defaultState.empty() && states[i].name == defaultState) index = int(i);
    enter(index);
}

void Animator::Awake() {
    // A state chosen by Play before Awake is kept.
    if (current_ < 0) Rebind();
}

void Animator::Update() { advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void Animator::fire(const AnimationEvent& e) {
    SceneObject* obj = object();
    if (!obj) return;
    const TypeRegistry& reg = TypeRegistry::get();
    bool found = false;
    // Like a message: every component of the object that has the operation gets the call.
    const auto& comps = obj->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->destroyPending()) continue;
        const TypeInfo* t = reg.typeOf(*c);
        if (!t || !reg.findOperation(*t, e.function)) continue;
        found = true;
        // An error from one component is logged and the others still get the call.
        const std::string err = reg.invoke(*c, e.function, e.arg);
        if (!err.empty()) logf("Animation event {} on {}: {}", e.function, obj->path(), err);
    }
    if (!found) logf("Animation event {} on {}: no component has it", e.function, obj->path());
}

void Animator::advance(float seconds) {
    const AnimatorState* s = current();
    if (!s || seconds <= 0) return;
    // 0.1 seconds at speed 2 in a state of speed 0.5 is 0.1 seconds of clip time. A product of
    // zero or less moves nothing, so clips do not run backwards.
    const float amount = seconds * speed * s->speed;
    if (amount <= 0) return;
    // Counted before the check for a finished clip, so totalTime keeps growing while stateTime
    // holds at the clip's length.
    total_ += amount;
    const AnimationClip& clip = s->clip;
    if (clip.length <= 0) {
        time_ += amount;
        return;
    }
    if (!clip.loop && time_ >= clip.length) return;  // finished: it holds its last pose

    // Walk forward through the clip, wrapping for loops, firing each event the playhead passes:
    // an event fires when the playhead moves from at or before it to past it, and on reaching
    // the end for events placed exactly there.
    const long long gen = generation_;
    float remaining = amount;
    // Each pass covers one stretch up to the end of the clip at most. With length 1.0, time_ at
    // 0.9 and 0.3 to go, the first pass covers 0.9 to 1.0 and the second 0 to 0.2. The guard
    // bounds the work when a long step meets a tiny length; what remains then is dropped.
    for (int guard = 0; remaining > 0 && guard < 100000; ++guard) {
        const float from = time_;
        const float room = clip.length - from;
        const bool reachesEnd = remaining >= room;
        const float to = reachesEnd ? clip.length : from + remaining;
        remaining = reachesEnd ? remaining - room : 0.0f;
        time_ = to;
        for (const AnimationEvent& e : clip.events) {
            // For an event at 0.5, a step from 0.4 to 0.5 does not fire it and the next step,
            // starting at 0.5, does, so it is not called twice.
            if (e.time < from || !(e.time < to || (reachesEnd && e.time == clip.length))) continue;
            fire(e);
            // Going on would move the new state by the old one's remaining time and fire the old
            // clip's events.
            if (gen != generation_) return;  // the event switched state
        }
        if (!reachesEnd) break;
        if (!clip.loop) {
            // The hasState check lets a `next` that names no state hold the last pose without a
            // log line. The new state starts at 0; time left over from this step is not carried
            // into it.
            if (!s->next.empty() && hasState(s->next)) Play(s->next);
            break;
        }
        // Starting from 0 lets events placed at the very beginning fire again in each loop.
        time_ = 0;
        ++loops_;
    }
}

}  // namespace tb
