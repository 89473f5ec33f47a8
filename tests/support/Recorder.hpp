#pragma once
// A component that writes every lifecycle call into a shared journal, for order tests.
#include "platform/core/Engine.hpp"

#include <string>
#include <vector>

namespace tbtest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public tb::Component {
    TB_COMPONENT(Recorder)
    std::string label = "r";
    int updates = 0;
    int fixedUpdates = 0;
    void note(const char* what) { journal().push_back(label + "." + what); }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override {
        ++updates;
        note("Update");
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void Ping() { note("Ping"); }
    void Say(std::string s) { journal().push_back(label + ".Say:" + s); }
};

// Steps a headless engine at the headless host's fixed 1/60 s.
inline void frames(tb::Engine& e, int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) e.frame(dt);
}

}  // namespace tbtest
