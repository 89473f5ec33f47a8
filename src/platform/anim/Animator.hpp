#pragma once
// Named states, each with an optional clip: a length, whether it loops, and events at times that
// call operations by name on the components of the same object. Play(state) starts a state from
// its beginning; a disabled animator stands still; Rebind goes back to the default state.
//
// What a state looks like is the renderer's business: it asks animatorPose() (AnimatorLooks.hpp)
// for the current offset, turn, scale and opacity.
//
// Content:
//   {"type": "Animator", "defaultState": "close",
//    "states": [{"name": "open", "look": "swingOpen",
//                "clip": {"length": 1.0, "events": [{"time": 1.0, "function": "Opened"}]}},
//               {"name": "close", "clip": {"length": 1.0}}]}
#include "platform/core/Component.hpp"
#include "platform/core/Value.hpp"

#include <string>
#include <vector>

namespace tb {

struct AnimationEvent {
    float time = 0;        // seconds into the clip
    std::string function;  // operation called on every component of the object that has it
    bool hasArg = false;
    Value arg;
};

struct AnimationClip {
    float length = 0;  // seconds; 0 = no clip
    bool loop = false;
    std::vector<AnimationEvent> events;  // kept sorted by time
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    std::string look;      // how the renderer shows it; empty: guessed from the name
    float lookAmount = 1;  // strength of the look
    float speed = 1;
    std::string next;  // state entered when a clip that does not loop ends; empty: stay
};

class Animator : public Component {
    TB_COMPONENT(Animator)
public:
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    float speed = 1;
    bool unscaledTime = false;  // advance in real time (menus that run while the game is paused)

    // Starts `state` from its beginning. An unknown name is logged and changes nothing.
    void Play(const std::string& state);
    // Back to the default state, from its beginning.
    void Rebind();
    bool hasState(const std::string& name) const;

    const AnimatorState* current() const;
    const std::string& currentStateName() const;
    // Seconds since the state started (for a looping clip, the time within the current loop).
    float stateTime() const { return time_; }
    // Time through the clip, 0..1 (can exceed 1 only while looping: loops completed + fraction).
    float normalizedTime() const;
    // Seconds since the state started, never wrapped (looks that keep running use it).
    float totalTime() const { return total_; }
    bool isPlaying(const std::string& state) const { return currentStateName() == state; }

    void Awake() override;
    void Update() override;
    // Advances by `seconds` of the animator's time, firing the events passed. Update does this.
    void advance(float seconds);

private:
    void enter(int index);
    void fire(const AnimationEvent& e);
    int current_ = -1;
    float time_ = 0;
    float total_ = 0;
    int loops_ = 0;
    long long generation_ = 0;  // changes on every state change, so events stop at a switch
};

}  // namespace tb
