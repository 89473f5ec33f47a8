/*
 * Turns the engine's frame callbacks into one recording at a time. beforeSceneWakes() opens a Live
 * when the driving scene replaces another, frameStart() encodes each frame's input into it, and
 * endOfFrame() samples what that input led to. Whatever ends the run goes through end(), which
 * fills in the totals, writes the file asked for, offers a finished run to BestRuns and leaves the
 * recording in last_. A frame's input must be added before the frame is observed, since its number
 * is taken from the writer's count.
 */
#include "replay/RunRecorder.hpp"

#include "gameplay/ParkingUI.hpp"
#include "persistence/Playerprefz.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Paths.hpp"
#include "platform/core/Random.hpp"
#include "platform/ui/Button.hpp"
#include "replay/BestRuns.hpp"
#include "replay/ContentIdentity.hpp"
#include "replay/ReplayAds.hpp"
#include "replay/ReplayFile.hpp"
#include "replay/RunProgress.hpp"
#include "replay/RunState.hpp"

#include <ctime>

namespace tb {

namespace fs = std::filesystem;

namespace {

constexpr double kPoseInterval = 0.1;  // ten poses a game second
const char* const kDrivingScene = "1";

std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

// Everything that belongs to one run, so that a new run starts from fresh values. It lives on the
// heap and keeps its address while run_ changes hands, so references into rec stay good until
// end() moves rec out.
struct RunRecorder::Live {
    RunRecording rec;
    FrameWriter writer;
    RunFrame frame;
    double startTime = 0;
    double nextPose = 0;
    RunProgress progress;
    std::optional<int> stored;
    std::optional<fs::path> file;
    std::unique_ptr<AdTapeRecorder> ads;
    // What the last frame's end showed.
    long long observedFrame = -1;
    RunPose pose;
    double gameTime = 0;
    float clock = 0;
};

RunRecorder& RunRecorder::of(Engine& engine) {
    if (auto* r = find(engine)) return *r;
    auto r = std::make_unique<RunRecorder>(engine);
    RunRecorder& ref = *r;
    engine.addSubsystem(std::move(r));
    return ref;
}

RunRecorder* RunRecorder::find(const Engine& engine) { return engine.subsystem<RunRecorder>(); }

RunRecorder::RunRecorder(Engine& engine) : engine_(engine) {
    // Taps outside a frame come from scripts and the autopilot: the frame's own touch handling
    // is repeated by the input itself.
    Button::tapped = [this](Button& b) {
        // Kept by path, not by pointer, as the button may be gone before the next frameStart()
        // writes it down.
        if (run_ && !inFrame_ && b.object()) pendingTaps_.push_back(b.object()->path());
    };
}

RunRecorder::~RunRecorder() {
    if (Engine::current() == &engine_) Button::tapped = nullptr;
}

std::string RunRecorder::recordTo(const fs::path& file) {
    if (file.empty()) return "no file named for the recording";
    std::error_code ec;
    const fs::path folder = file.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return "no folder " + folder.string() + " for " + file.string();
    // A run under way can still take the file, because its frames are held in memory until end().
    if (run_) run_->file = file;
    else fileForNext_ = file;
    return {};
}

std::string RunRecorder::stop() {
    if (!run_) return "no run is being recorded";
    end(false, false);
    return lastError_;
}

void RunRecorder::frameStart(float realDt) {
    inFrame_ = true;
    if (!run_) {
        pendingTaps_.clear();
        return;
    }
    RunFrame& f = run_->frame;
    f.dt = realDt;
    InputFeed::capture(f.input);
    f.drive = VehicleManager::scriptedInput();
    f.taps.swap(pendingTaps_);
    pendingTaps_.clear();
    run_->writer.add(f, run_->rec.frameBytes);
    if (run_->ads) run_->ads->frameStarted(run_->writer.count() - 1);
}

void RunRecorder::beforeSceneWakes(Scene& scene, bool replacing) {
    // A scene added beside the current one leaves the run alone; loading the driving scene again
    // ends one run and begins another.
    if (!replacing) return;
    if (run_) end(false, true);
    if (enabled_ && scene.name == kDrivingScene) begin(scene);
}

void RunRecorder::begin(Scene&) {
    auto live = std::make_unique<Live>();
    RunRecording& rec = live->rec;
    captureRunStart(engine_, rec.start);
    RunHeader& h = rec.header;
    h.gameVersion = TB_VERSION;
    h.contentHash = contentIdentity(Paths::contentDir());
    h.mode = Playerprefz::getCurrentMode();
    h.level = Playerprefz::getCurrentLevel();
    h.bus = Playerprefz::getCurrrentGun();
    h.window = window_;
    h.recordedAt = utcNow();
    // The run's own draws: the same seed gives the same crowd, the same passengers' moods.
    h.seed = Random::next64();
    Random::seed(h.seed);
    live->startTime = engine_.time().time;
    // Read before play, so the run is later measured against the best time as it stood at its
    // start.
    live->stored = BestRuns::storedSeconds(h.mode, h.level);
    live->file = fileForNext_;
    fileForNext_.reset();
    live->ads = AdTapeRecorder::start(engine_, rec.start.adSlots, rec.adEvents);
    run_ = std::move(live);
    pendingTaps_.clear();
}

void RunRecorder::endOfFrame() {
    inFrame_ = false;
    if (!run_) return;
    if (run_->writer.count() == 0) return;  // built at this frame's end: the run begins next frame
    const Scene* active = engine_.activeScene();
    if (!active || active->name != kDrivingScene) {
        end(false, true);
        return;
    }
    observe();
}

void RunRecorder::observe() {
    Live& r = *run_;
    r.observedFrame = r.writer.count() - 1;
    r.gameTime = engine_.time().time;
    const double t = r.gameTime - r.startTime;
    if (auto pose = playerBusPose()) {
        r.pose = *pose;
        if (t + 1e-9 >= r.nextPose) {
            r.rec.poses.push_back({float(t), *pose});
            // The next mark is the first tenth after t: at 0.25 it becomes 0.3, and a long frame
            // up to 0.47 keeps one pose and moves on to 0.5. The small addition matters when 0.3 /
            // 0.1 comes out just under 3: without it the mark would stay at 0.3 and the next frame
            // would add a pose too early.
            r.nextPose = (std::floor(t / kPoseInterval + 1e-6) + 1.0) * kPoseInterval;
        }
    }
    ParkingUI* hud = ParkingUI::Instance;
    r.clock = hud ? hud->count : 0.0f;
    if (r.progress.observe(engine_, t, r.rec.splits)) r.rec.header.completionSeconds = t;
    // This comes last because end() destroys the Live that r refers to, and it needs the splits
    // taken above.
    if (hud && hud->GameCompletePanel && hud->GameCompletePanel->activeInHierarchy()) end(true, false);
}

void RunRecorder::end(bool finished, bool sceneGone) {
    // Taking the run out first means onRunEnded, called at the end, already finds the recorder
    // idle.
    std::unique_ptr<Live> live = std::move(run_);
    Live& r = *live;
    if (r.ads) r.ads->finish();
    lastError_.clear();
    if (r.observedFrame < 0) {
        // Not a single frame of it ran: no run at all. A file asked for goes to the next one.
        if (r.file && !fileForNext_) fileForNext_ = r.file;
        return;
    }
    RunRecording& rec = r.rec;
    rec.header.frames = r.writer.count();
    rec.header.finished = finished;
    // The fraction is dropped: 83.9 is kept as 83 here, while rec.end.clock keeps it whole.
    rec.header.clockSeconds = int(r.clock);
    if (!r.progress.clockStopped()) rec.header.completionSeconds = r.gameTime - r.startTime;
    rec.end.frame = r.observedFrame;
    rec.end.pose = r.pose;
    rec.end.gameTime = r.gameTime;
    rec.end.clock = r.clock;
    // Adds the closing pose when the last sample is older, so the track reaches the end of the
    // run: with the last sample at 12.3 and the end at 12.36, one more pose goes in at 12.36.
    if (rec.poses.empty() || rec.poses.back().t < float(r.gameTime - r.startTime))
        rec.poses.push_back({float(r.gameTime - r.startTime), r.pose});
    (void)sceneGone;
    if (r.file) {
        std::string error;
        if (!ReplayFile::write(*r.file, rec, error)) {
            logf("recording: {}", error);
            lastError_ = error;
        }
    }
    if (finished) {
        const fs::path dir = bestDir_.empty() ? Paths::dataDir() : bestDir_;
        std::string why;
        if (BestRuns::beats(rec.header, dir, r.stored, why)) {
            std::string error;
            if (BestRuns::keep(rec, dir, error))
                logf("best runs: level {} of mode {} kept, {:.2f} s", rec.header.level, rec.header.mode,
                     rec.header.completionSeconds);
            else logf("best runs: {}", error);
        } else if (!why.empty()) {
            logf("best runs: not kept: {}", why);
        }
    }
    // Done after the file and the best run are written, because the move empties rec. The pointer
    // from lastRun() holds only until the next run ends.
    last_ = std::make_unique<RunRecording>(std::move(rec));
    if (onRunEnded) onRunEnded(*last_);
}

}  // namespace tb
