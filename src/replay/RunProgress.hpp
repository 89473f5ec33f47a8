#pragma once
// How far a run of the driving scene has come, looked at once a frame: each checkpoint passed (the
// level's stack of unrevealed checkpoints shrinks) and the moment the level clock stops (the bus
// reached the bay or the drop point). The recorder keeps these times; the ghost compares them.
#include <vector>

class BusTrigger;

namespace tb {

class Engine;
class SceneObject;

class RunProgress {
public:
    // `t` is the run's time now; the time of every checkpoint passed, and of the clock's stop,
    // since the last call is added to `splits`. Returns true in the frame the clock stopped.
    bool observe(Engine& engine, double t, std::vector<double>& splits);
    bool clockStopped() const { return stopped_; }

private:
    int lastStack_ = -1;
    bool stopped_ = false;
    BusTrigger* trigger_ = nullptr;
    SceneObject* triggerObject_ = nullptr;
};

}  // namespace tb
