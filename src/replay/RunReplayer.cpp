/*
 * Builds a fresh engine in the state a recording began in, runs the recorded frames through it and
 * compares where it ends. begin() installs the replacement store, content and ad tape before any
 * scene loads; step() then decodes one frame into frame_ and runs the engine, whose feed calls
 * back into feedFrame() to hand that input over. feeding_ separates the two phases: while it is
 * false the recorded start may be laid down, and once it is true frames are fed instead. check()
 * notes the end state in the end frame, and result() judges it.
 */
#include "replay/RunReplayer.hpp"

#include "ads/AdsController.hpp"
#include "gameplay/ParkingUI.hpp"
#include "platform/analytics/EngineAnalytics.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Random.hpp"
#include "platform/scene/ContentLoader.hpp"
#include "platform/ui/Button.hpp"
#include "platform/vehicle/VehicleManager.hpp"
#include "replay/BestRuns.hpp"
#include "replay/ContentIdentity.hpp"
#include "replay/RunState.hpp"
#include "results/AdsControllerLink.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tb {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDrivingScene = "1";
constexpr const char* kFirstScene = "Splash";

// Puts each recorded frame's input in place of the host's, first thing in the frame, and the
// recorded start in place as the driving scene wakes.
class ReplayFeed final : public Subsystem {
public:
    explicit ReplayFeed(RunReplayer& r) : r_(r) {}
    void frameStart(float) override { r_.feedFrame(); }
    // A scene that does not replace the current one is passed over, so it cannot bring the
    // recorded start back.
    void beforeSceneWakes(Scene& scene, bool replacing) override {
        if (replacing) r_.sceneWaking(scene.name == kDrivingScene);
    }

private:
    RunReplayer& r_;
};

std::string poseText(const RunPose& p) {
    return fmt::format("({:.4f}, {:.4f}, {:.4f})", p.position.x, p.position.y, p.position.z);
}

bool completePanelOpen() {
    ParkingUI* hud = ParkingUI::Instance;
    return hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy();
}

}  // namespace

// The recording is copied: the frame reader keeps a reference to run_.frameBytes, so those bytes
// must outlive it unchanged.
RunReplayer::RunReplayer(const RunRecording& run, fs::path contentDir)
    : run_(run), contentDir_(contentDir.empty() ? Paths::contentDir() : std::move(contentDir)) {}

RunReplayer::~RunReplayer() {
    // The engine goes first, so that random numbers drawn while it is torn down cannot disturb the
    // state restored next.
    engine_.reset();
    if (randomSaved_) Random::restoreState(savedRandom_);
}

std::string RunReplayer::cannotRepeat(const RunHeader& h, const fs::path& contentDir) {
    const fs::path dir = contentDir.empty() ? Paths::contentDir() : contentDir;
    if (h.gameVersion != TB_VERSION)
        return fmt::format("it was recorded by Town Bus {}, and this is {}: the run may go otherwise", h.gameVersion,
                           TB_VERSION);
    if (h.contentHash != contentIdentity(dir))
        return "it was recorded with other scenes or templates than these: the run would go otherwise";
    return {};
}

bool RunReplayer::begin() {
    // A second call builds nothing and repeats the first outcome.
    if (started_) return !engine_ ? false : why_.empty();
    started_ = true;
    if (std::string no = cannotRepeat(run_.header, contentDir_); !no.empty()) {
        why_ = no;
        return false;
    }
    savedRandom_ = Random::saveState();
    randomSaved_ = true;
    reader_ = std::make_unique<FrameReader>(run_.frameBytes);
    ads_ = std::make_unique<AdTapePlayer>(run_.start.adSlots, run_.adEvents);
    prefs_ = std::make_unique<PrefStore>();  // never opened: it lives in memory only
    engine_ = std::make_unique<Engine>();
    Engine& e = *engine_;
    // This must precede applyRunStart(), which empties the current store before filling it:
    // otherwise the player's own progress would be wiped.
    PrefStore::setCurrent(prefs_.get());
    content_ = std::make_shared<ContentLibrary>(contentDir_);
    ContentLibrary::setCurrent(content_.get());
    e.setSceneSource(content_);
    EngineAnalytics::setWritingFiles(false);
    BestRuns::ghostsInThisEngine = false;
    ads::MobileAds::of(e).playFrom(ads_.get());
    // Added before the first load, so the feed is there to hear the driving scene wake.
    e.addSubsystem(std::make_unique<ReplayFeed>(*this));
    // The first of two times: this one lets the first scene wake with the recorded store and
    // flags, and sceneWaking() repeats it for the driving scene.
    applyRunStart(e, run_.start);
    const bool startedNormally = std::find(run_.start.keptRoots.begin(), run_.start.keptRoots.end(),
                                           std::string("AudioManager")) != run_.start.keptRoots.end();
    try {
        if (startedNormally && content_->has(kFirstScene)) {
            // The game's first scene makes what lives across scenes (the audio manager, the ad
            // manager, the loading screen); the driving scene then replaces the rest of it.
            e.loadFirstScene(kFirstScene);
            e.loadScene(kDrivingScene);
            // This frame is not one of the recording's: feeding_ is still false, so feedFrame()
            // returns at once and index_ stays 0.
            e.frame(1.0f / 60.0f);
        } else {
            e.loadFirstScene(kDrivingScene);
        }
    } catch (const std::exception& ex) {
        why_ = std::string("the driving scene cannot be built: ") + ex.what();
        return false;
    }
    // A load can also fail without throwing, so the active scene is checked by name.
    if (!e.activeScene() || e.activeScene()->name != kDrivingScene) {
        why_ = "the driving scene did not load";
        return false;
    }
    if (run_.start.adManager && !AdsControllerLink::Instance) AdsController::Instance();
    feeding_ = true;
    return true;
}

void RunReplayer::sceneWaking(bool drivingScene) {
    // Once frames are being fed, a driving scene loaded again within the run must keep what the
    // run has made of the state, not go back to its start.
    if (!drivingScene || feeding_) return;
    Engine& e = *engine_;
    applyRunStart(e, run_.start);
    // Seeded last, so whatever the first scene drew has no effect on the numbers the driving scene
    // gets.
    Random::seed(run_.header.seed);
}

void RunReplayer::feedFrame() {
    if (!feeding_) return;
    InputFeed::restore(frame_.input);
    // A frame without a scripted drive must clear it, or the throttle and steering of an earlier
    // frame would stay in force.
    if (frame_.drive)
        VehicleManager::setScriptedInput(frame_.drive->throttle, frame_.drive->steer, frame_.drive->brake,
                                         frame_.drive->steerByKeys);
    else VehicleManager::clearScriptedInput();
    for (const std::string& path : frame_.taps) {
        SceneObject* o = engine_->findAny(path);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b || !b->tap()) logf("replay: frame {}: the tap on {} found no button to take it", index_ + 1, path);
    }
}

bool RunReplayer::step() {
    if (!engine_ || !feeding_ || done_) return false;
    const long long last = run_.end.frame;
    // A stream that ends or breaks early stops here before check() has run, so got.frame stays at
    // -1 and result() reports the shortfall. With end.frame 299, frames 0 to 299 run and the 300th
    // successful call already returns false.
    if (index_ > last || !reader_->next(frame_)) {
        done_ = true;
        return false;
    }
    ads_->setFrame(index_);
    engine_->frame(frame_.dt);
    // Looked at after the frame has run, and only until first seen, so this holds the index of the
    // frame that opened the panel.
    if (result_.completedAt < 0 && completePanelOpen()) result_.completedAt = index_;
    // Must come before index_ moves on, since check() stores it as the end frame.
    if (index_ == last) check();
    ++index_;
    if (index_ > last) done_ = true;
    return !done_;
}

void RunReplayer::check() {
    RunEnd& got = result_.got;
    got.frame = index_;
    // With no bus to be found, the pose keeps its default values.
    if (auto pose = playerBusPose()) got.pose = *pose;
    got.gameTime = engine_->time().time;
    ParkingUI* hud = ParkingUI::Instance;
    got.clock = hud ? hud->count : 0.0f;
}

ReplayResult RunReplayer::result() const {
    // Works on a copy, so it can be asked at any point. The tests run from the coarsest difference
    // to the finest, and the first that fails supplies the summary.
    ReplayResult r = result_;
    r.framesRun = index_;
    if (!why_.empty() || !engine_) {
        r.summary = why_.empty() ? "the replay did not start" : why_;
        return r;
    }
    r.ran = true;
    const RunEnd& want = run_.end;
    const RunHeader& h = run_.header;
    if (r.got.frame != want.frame) {
        r.summary = fmt::format("the replay stopped after {} of the recording's {} frames", index_, want.frame + 1);
        return r;
    }
    // Completion must fall in the very frame the recording ended in; one frame early or late
    // counts as a different run.
    if (h.finished && r.completedAt != want.frame) {
        r.summary = r.completedAt < 0
            ? fmt::format("the level was not completed; the recording completed it in frame {}", want.frame + 1)
            : fmt::format("the level was completed in frame {}, the recording's in frame {}", r.completedAt + 1,
                          want.frame + 1);
        return r;
    }
    if (!h.finished && r.completedAt >= 0) {
        r.summary =
            fmt::format("the level was completed in frame {}, but the recording never completed it", r.completedAt + 1);
        return r;
    }
    // There is no tolerance. A difference in rotation alone fails too, and is then reported with a
    // distance of 0.000000 m.
    if (!r.got.pose.sameBits(want.pose)) {
        const float off = glm::length(r.got.pose.position - want.pose.position);
        r.summary = fmt::format("the bus ended at {}, {:.6f} m from the recording's {}", poseText(r.got.pose), off,
                                poseText(want.pose));
        return r;
    }
    if (r.got.clock != want.clock || r.got.gameTime != want.gameTime) {
        r.summary = fmt::format("the level clock read {} s at the end, the recording's {} s", r.got.clock, want.clock);
        return r;
    }
    r.reproduced = true;
    // The fraction is cut off: a clock of 125.9 s gives 125 and reads 2:05.
    const int secs = int(want.clock);
    r.summary = fmt::format("reproduced: {} frames, {} at {}:{:02}, the bus at the same pose to the bit",
                            want.frame + 1, h.finished ? "finished" : "ended", secs / 60, secs % 60);
    return r;
}

ReplayResult replayToEnd(const RunRecording& run, const fs::path& contentDir) {
    RunReplayer r(run, contentDir);
    // If begin() fails no frame runs, and result() carries the reason.
    if (r.begin())
        while (r.step()) {}
    return r.result();
}

}  // namespace tb
