#pragma once
// Scripted motion through authored points. The owner object holds an ordered list of points (the
// children of a holder object) and moves either itself through them or, in contact mode, the
// object that touched it. Positions are interpolated in straight lines; rotation changes only by
// the optional look-at when a segment begins.
//
// Hierarchy: owner (LerpPathScript) -> LerpHolder -> points (each with LerpPointData). While an
// owner run goes, the holder is detached so the points stay put in the world.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"
#include "platform/scene/ObjectTemplate.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tb {
class SceneObject;
}

// One entry of the per-point time list: the duration of every segment toward its point.
struct TimeHolder {
    float m_time = 0;
    bool operator==(const TimeHolder&) const = default;
};

class LerpPathScript : public tb::Component {
    TB_COMPONENT(LerpPathScript)
public:
    // No path has more points than this: SpawnPoints makes at most this many, and content asking
    // for more is refused.
    static constexpr int kMaxPoints = 1000;
    // Times content may give, in seconds: a run or segment shorter than a millisecond would end
    // before it showed, and nothing plays for a day.
    static constexpr float kMinSegmentTime = 0.001f;
    static constexpr float kMaxRunTime = 86400;

    // ---- settings
    int m_numberOfPoints = 0;
    int m_numberOfPointsShownToPlayer = 0;
    float m_lerpTime = 2;          // seconds of a global-time run, shared evenly among the points
    float m_speed = 1;             // multiplier on the progress within each segment
    float m_backToObjectTime = 0;  // return leg of a per-point-time ping-pong run
    bool m_dynamicTime = false;
    bool m_seeLerpPointsAtRunTime = true;
    bool m_pingPong = false;
    bool m_loop = false;
    bool m_lookAtNextPoint = false;
    bool m_actAsATrigger = false;
    std::string m_targetTag = "Player";
    tb::Vec3 m_pointSpawnerOffset{0, 0, 2};
    std::vector<tb::SceneObject*> m_LerpPoints;
    std::vector<TimeHolder> m_dynamicPointTimes;
    std::shared_ptr<const tb::ObjectTemplate> m_pointTemplate;
    tb::SceneObject* LerpHolder = nullptr;

    LerpPathScript() = default;
    // Copies carry the authored settings; run state starts afresh.
    LerpPathScript(const LerpPathScript& o);

    // ---- authoring
    void SpawnPoints();
    void Refresh();
    void SpawnSingularPoint();
    void RemoveSingularPoint();
    void DeleteAll();
    void AddNew();
    void Remove(int index);
    void AttachHolderToParent();
    void AttachHolderToParentPingPong();
    void RemoveHolderFromParent();
    void RemovePointsFromParent();
    void AttachPointsToParent();
    void AttachPointsToParent(tb::Transform* parent);
    void AttachPointsToParentPingPong();

    // ---- starting and pausing
    void StartLerp();
    void SingularLerp();
    tb::Routine LerpLoop();
    void ToggleLerp() { m_pauseLerp = !m_pauseLerp; }

    // ---- runs
    tb::Routine LerpWithGlobalTime(std::vector<tb::SceneObject*>& points, float time);
    tb::Routine DynamicTimeLerp(std::vector<tb::SceneObject*>& points);
    tb::Routine LerpWithGlobalTimeOtherObj(std::vector<tb::SceneObject*>& points, float time,
                                           tb::SceneObject* objtomove);
    tb::Routine DynamicTimeLerpOtherObj(std::vector<tb::SceneObject*>& points, tb::SceneObject* objtomove);

    // ---- run state
    tb::Vec3 m_startPoint{0, 0, 0};
    bool m_lerpFinished = true;
    bool m_pauseLerp = false;
    // Share of game time the run goes forward by: 1 keeps the path's times, 0 holds the mover
    // where it is (a car giving way sets it, GiveWay).
    float pace = 1;
    std::vector<tb::Vec3> AttachPointOffsets;

    // The name of point `number` (1-based): "<owner>_LerpPoint_<number>".
    std::string pointName(int number) const;
    // Objects that contact runs of this owner are moving now.
    const std::vector<tb::SceneObject*>& riders() const { return riders_; }

    void Start() override;
    void OnTriggerEnter(tb::Collider* other) override;
    void OnCollisionEnter(const tb::Collision& c) override;

private:
    // A segment: moves `mover` from `a` toward `*b` over `d` seconds (see the run variants).
    tb::Routine segment(tb::SceneObject* mover, tb::Vec3 a, const tb::Vec3* b, float d, bool atMost, bool checkMover);
    bool startOwnerRun();
    tb::SceneObject* newPoint(const tb::Vec3& at, int number);
    void destroyPointObjects();
    void contact(tb::SceneObject* other);
    // Point i's world position, or nothing (with a line in the log) when it is gone.
    bool pointPosition(const std::vector<tb::SceneObject*>& points, size_t i, tb::Vec3& out) const;
    bool alive(const tb::SceneObject* o) const;
    void turn(tb::SceneObject* mover, const tb::Vec3& target, const tb::Vec3& fallback) const;

    std::vector<tb::SceneObject*> riders_;
};
