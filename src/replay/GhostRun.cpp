/*
 * Replays the stored best run as a see-through bus and tells the player how their checkpoint times
 * compare with it. Awake notes the game time, Start or ShowGhosts calls load, and load fills the
 * poses and split times before buildGhost copies the bus. From then on LateUpdate moves the ghost
 * to the pose for the run's time and shows a difference when a new split appears. loaded_ gates
 * that work, and HideGhosts clears it.
 */
#include "replay/GhostRun.hpp"

#include "gameplay/BusArrow.hpp"
#include "gameplay/GamePlayManager.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Formats.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Time.hpp"
#include "platform/i18n/Language.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "replay/BestRuns.hpp"
#include "replay/ReplayFile.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using namespace tb;

TB_REGISTER_TYPE(GhostRun) {
    TB_FIELD(DeltaPanel);
    TB_FIELD(DeltaText);
    TB_FIELD(ghostAlpha);
    TB_FIELD(ghostTint);
    TB_FIELD(showSeconds);
    TB_FIELD(aheadColor);
    TB_FIELD(behindColor);
    TB_OP(ShowGhosts);
    TB_OP(HideGhosts);
}

namespace {

// Whether an object is part of how the bus looks (not its arrow, cameras or effects).
bool partOfTheLook(SceneObject* o) {
    return o->activeSelf() && !o->GetComponent<BusArrow>() && !o->GetComponent<Camera>();
}

}  // namespace

void GhostRun::Awake() {
    // The run's clock starts as the scene is built, as the recording's did.
    startTime_ = Time::time();
}

void GhostRun::Start() {
    if (BestRuns::ghostsShown() && BestRuns::ghostsInThisEngine) load();
}

void GhostRun::load() {
    // ShowGhosts may come when a run is already loaded; without this a second ghost would be
    // built.
    if (loaded_) return;
    const int mode = Playerprefz::getCurrentMode();
    const int level = Playerprefz::getCurrentLevel();
    const auto file = BestRuns::fileFor(Paths::dataDir(), mode, level);
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return;
    RunRecording run;
    std::string error;
    if (!ReplayFile::read(file, run, error)) {
        // An unreadable recording costs only the ghost: the reason is logged and the run goes on.
        logf("ghost: {}", error);
        return;
    }
    // The file's own header has to agree with the level being played, and poseAt needs at least
    // one pose to follow.
    if (run.header.mode != mode || run.header.level != level || run.poses.empty()) return;
    poses_ = std::move(run.poses);
    bestSplits_ = std::move(run.splits);
    bus_ = run.header.bus;
    // Set before the bus is looked up, so split times are compared even when no matching vehicle
    // exists and no ghost is built.
    loaded_ = true;
    SceneObject* bus = nullptr;
    if (auto* manager = object()->engine().findObjectOfType<GamePlayManager>();
        manager && bus_ >= 0 && size_t(bus_) < manager->AllVehicles.size())
        bus = manager->AllVehicles[size_t(bus_)];
    if (bus) buildGhost(bus);
    logf("ghost: the best run of level {} ({:.2f} s) drives along", level + 1, run.header.completionSeconds);
}

void GhostRun::buildGhost(SceneObject* bus) {
    Engine& e = object()->engine();
    ghost_ = e.createObject("GhostBus");
    // The root takes only the bus's scale; its place and rotation come from the recorded poses.
    ghost_->transform().setLocalScale(bus->transform().localScale());
    // A copy of every visible shape of the bus, see-through, placed as on the bus.
    auto mirror = [&](auto& self, SceneObject* from, SceneObject* to) -> void {
        if (auto* mesh = from->GetComponent<MeshRenderer>(); mesh && mesh->visible) {
            auto* copy = to->AddComponent<MeshRenderer>();
            copy->shape = mesh->shape;
            // The tint's alpha is the share of the mix. With 0.7, a red of 1.0 and a tint red of
            // 0.45 give 1.0 + (0.45 - 1.0) * 0.7 = 0.615. The opacity is clamped to 0.05 at least
            // and 0.99 at most, so even a ghostAlpha of 1 leaves it just short of solid.
            const float k = std::clamp(ghostTint.a, 0.0f, 1.0f);
            copy->color = Color(mesh->color.r + (ghostTint.r - mesh->color.r) * k,
                                mesh->color.g + (ghostTint.g - mesh->color.g) * k,
                                mesh->color.b + (ghostTint.b - mesh->color.b) * k,
                                std::clamp(mesh->color.a * ghostAlpha, 0.05f, 0.99f));
            copy->castShadow = false;
        }
        for (Transform* t : from->transform().children()) {
            SceneObject* child = t->object();
            // Skipping a child skips its whole branch, because the recursion below is not reached.
            if (!partOfTheLook(child)) continue;
            SceneObject* made = e.createObject(child->name, to);
            made->transform().setLocalPosition(t->localPosition());
            made->transform().setLocalRotation(t->localRotation());
            made->transform().setLocalScale(t->localScale());
            // A lambda has no name to call itself by, so it is handed itself as the first
            // argument.
            self(self, child, made);
        }
    };
    mirror(mirror, bus, ghost_);
    // Placed at once, so the ghost does not stand at the default position until the first
    // LateUpdate.
    const RunPose p = poseAt(0);
    ghost_->transform().setPosition(p.position);
    ghost_->transform().setRotation(p.rotation);
}

void GhostRun::removeGhost() {
    // The engine may have destroyed the object already, so the pointer is checked with alive
    // before it is used.
    if (ghost_ && object()->engine().alive(ghost_)) object()->engine().destroy(ghost_);
    ghost_ = nullptr;
    // Lets a later ShowGhosts read the file again.
    loaded_ = false;
    poses_.clear();
    bestSplits_.clear();
    setActive(DeltaPanel, false);
}

RunPose GhostRun::poseAt(double t) const {
    if (poses_.empty()) return {};
    // These two exits hold the ghost at its first or last pose outside the recorded time. They
    // also guarantee that the search below finds a sample that is neither the first nor past the
    // end, so it - 1 is valid.
    if (t <= poses_.front().t) return poses_.front().pose;
    if (t >= poses_.back().t) return poses_.back().pose;
    auto it = std::upper_bound(poses_.begin(), poses_.end(), t, [](double v, const PoseSample& s) { return v < s.t; });
    const PoseSample& b = *it;
    const PoseSample& a = *(it - 1);
    const float span = b.t - a.t;
    // The share of the way from a to b: for samples at 2.0 and 2.5 and t = 2.1, k is 0.2.
    // Positions blend linearly, rotations by slerp.
    const float k = span > 0 ? float((t - a.t) / span) : 1.0f;
    return {glm::mix(a.pose.position, b.pose.position, k), glm::slerp(a.pose.rotation, b.pose.rotation, k)};
}

std::string GhostRun::deltaText(double seconds) {
    // Rounded before the comparison, so the text never reads "0.0 s": 0.04 becomes 0 and counts as
    // level, 0.06 becomes 0.1. A value of -1.23 gives 1.2 s ahead.
    const double rounded = std::round(std::abs(seconds) * 10.0) / 10.0;
    if (rounded < 0.1) return tr(N_("level with your best"));
    const std::string n = fmtx::oneDecimal(rounded);
    return seconds < 0 ? trf(N_("{0} s ahead"), {n}) : trf(N_("{0} s behind"), {n});
}

void GhostRun::showDelta(double delta) {
    if (DeltaText) {
        DeltaText->SetText(deltaText(delta));
        DeltaText->color = Color::white();
    }
    if (DeltaPanel) {
        // The difference is the player's time minus the best run's, so a negative one means the
        // player was faster.
        if (auto* img = DeltaPanel->GetComponent<Image>()) img->color = delta <= 0 ? aheadColor : behindColor;
        DeltaPanel->SetActive(true);
    }
    // Counted in unscaled time, so a slowed or stopped game clock does not keep the panel up
    // longer.
    hideAt_ = Time::unscaledTime() + showSeconds;
}

void GhostRun::LateUpdate() {
    if (!loaded_) return;
    // Scaled game time, so the ghost slows and stops together with the game.
    const double t = Time::time() - startTime_;
    if (ghost_ && object()->engine().alive(ghost_)) {
        const RunPose p = poseAt(t);
        ghost_->transform().setPosition(p.position);
        ghost_->transform().setRotation(p.rotation);
    }
    progress_.observe(object()->engine(), t, splits_);
    // shown_ moves on even where the best run has no split of that index, so no split is looked at
    // twice. When several arrive in one frame, the last one compared stays on the panel.
    for (; shown_ < splits_.size(); ++shown_)
        if (shown_ < bestSplits_.size()) showDelta(splits_[shown_] - bestSplits_[shown_]);
    if (hideAt_ >= 0 && Time::unscaledTime() >= hideAt_) {
        // A negative value means no hiding is due.
        hideAt_ = -1;
        setActive(DeltaPanel, false);
    }
}

// Only forgets the pointer; the ghost object itself is left to the engine.
void GhostRun::OnDestroy() { ghost_ = nullptr; }

void GhostRun::ShowGhosts() {
    BestRuns::setGhostsShown(true);
    // The setting is stored either way, but a ghost appears now only if this engine allows ghosts.
    if (BestRuns::ghostsInThisEngine) load();
}

void GhostRun::HideGhosts() {
    BestRuns::setGhostsShown(false);
    removeGhost();
}
