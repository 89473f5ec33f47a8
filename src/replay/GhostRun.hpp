#pragma once
// The ghost of the level's best run, on the driving scene's HUD. When the level has a best run
// (BestRuns) and the player has not turned ghosts off, a see-through copy of the bus drives the
// run's recorded poses alongside the player, by the run's own clock: it has no collider and no
// trigger, so it touches nothing. At each checkpoint, and when the clock stops, the HUD tells how
// far ahead of the best run or behind it the player is.
//
// Authored on the HUD: {"type": "GhostRun", "DeltaPanel": "@...", "DeltaText": "@...#Text"}.
// ShowGhosts and HideGhosts store the setting (BestRuns::kGhostKey) and apply it at once.
#include "platform/core/Component.hpp"
#include "platform/core/Math.hpp"
#include "replay/RunProgress.hpp"
#include "replay/RunRecording.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tb {
class SceneObject;
class Text;
class Image;
}  // namespace tb

class GhostRun : public tb::Component {
    TB_COMPONENT(GhostRun)
public:
    tb::SceneObject* DeltaPanel = nullptr;  // shown for a few seconds at each checkpoint
    tb::Text* DeltaText = nullptr;
    float ghostAlpha = 0.5f;                        // how much of the ghost shows (0 none, 1 solid)
    tb::Color ghostTint{0.45f, 0.78f, 1.0f, 0.7f};  // a pale blue, mixed in by its alpha
    float showSeconds = 3.0f;                       // how long the time difference stays on screen
    tb::Color aheadColor{0.18f, 0.72f, 0.36f, 0.94f};
    tb::Color behindColor{0.86f, 0.24f, 0.22f, 0.94f};

    void ShowGhosts();
    void HideGhosts();

    // The ghost's bus, when one drives (tests look at it).
    tb::SceneObject* ghost() const { return ghost_; }
    bool hasBestRun() const { return !poses_.empty(); }
    // The best run's pose at `t` game seconds into the run, between its recorded poses.
    tb::RunPose poseAt(double t) const;
    // "1.2 s ahead", "0.4 s behind", "level with your best".
    static std::string deltaText(double seconds);

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void load();
    void buildGhost(tb::SceneObject* bus);
    void removeGhost();
    void showDelta(double delta);

    double startTime_ = 0;
    std::vector<tb::PoseSample> poses_;
    std::vector<double> bestSplits_;
    std::vector<double> splits_;
    tb::RunProgress progress_;
    size_t shown_ = 0;  // splits compared so far
    tb::SceneObject* ghost_ = nullptr;
    double hideAt_ = -1;  // real time the difference goes off screen
    int bus_ = 0;
    bool loaded_ = false;
};
