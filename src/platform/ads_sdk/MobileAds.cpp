/*
 * Simulates an ad network: loads become timed jobs, two workers run them as the clock reaches
 * them, and the answers travel through a queue to the main thread. Each frame publishes the clock,
 * waits for due jobs, ticks the simulated viewer and then drains the queue, where deliver updates
 * the handle, tells the tape and calls the game. With a tape source set, frames take events from
 * the recording instead, and loads and shows draw nothing. jobMutex_ guards the jobs and turn
 * counters and queueMutex_ the queue; handles and the presentation belong to the main thread and
 * have no lock.
 */
#include "platform/ads_sdk/MobileAds.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/Services.hpp"
#include "platform/device/Application.hpp"
#include "platform/input/Input.hpp"

#include <algorithm>
#include <cctype>

namespace tb::ads {

std::string AdError::toString() const { return fmt::format("Code: {}, Message: {}", int(code), message); }

// Splits the id at the first slash and reads the left part from its end. For
// "pbl-pub-0000000000000000/1000000001" the right part has 10 digits, the last 16 characters on
// the left are the number, and "pbl-pub-" remains, whose head "pbl" must be lower-case letters or
// hyphens. A second slash would land in the right part and fail its digit test.
bool isUnitIdForm(std::string_view id) {
    const size_t slash = id.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view left = id.substr(0, slash), right = id.substr(slash + 1);
    auto digits = [](std::string_view s, size_t n) {
        // The unsigned char parameter matters: isdigit is undefined for negative values, which
        // plain char can hold.
        return s.size() == n && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    // The length test covers 16 digits plus the five characters of "-pub-", and keeps the
    // subtraction of 16 on the next line from wrapping around.
    if (!digits(right, 10) || left.size() < 16 + 5) return false;
    const std::string_view number = left.substr(left.size() - 16), prefix = left.substr(0, left.size() - 16);
    if (!digits(number, 16)) return false;
    // "<letters>-pub-": a publisher prefix of lower-case words joined by hyphens.
    if (prefix.size() < 5 || prefix.substr(prefix.size() - 5) != "-pub-") return false;
    const std::string_view head = prefix.substr(0, prefix.size() - 5);
    return !head.empty() && head.front() != '-' &&
        std::all_of(head.begin(), head.end(), [](unsigned char c) { return std::islower(c) || c == '-'; });
}

// ---- handles

AdHandle::AdHandle(MobileAds& sdk, AdFormat format, std::string unit)
    : sdk_(&sdk), format_(format), unit_(std::move(unit)), id_(sdk.nextHandleId_++) {}

bool AdHandle::usable(const char* operation) const {
    if (!destroyed_) return true;
    logf("Ads SDK: {} on an ad that was destroyed is ignored ({})", operation, unit_);
    return false;
}

void AdHandle::LoadAd(const AdRequest&) {
    if (!usable("LoadAd")) return;
    sdk_->load(*this);
}

BannerView::BannerView(MobileAds& sdk, std::string unit, AdSize size, AdPosition position)
    : AdHandle(sdk, AdFormat::Banner, std::move(unit)), size_(size), position_(position) {}

void BannerView::Show() {
    if (usable("Show")) hidden_ = false;
}
void BannerView::Hide() {
    if (usable("Hide")) hidden_ = true;
}
void BannerView::SetPosition(AdPosition position) {
    if (usable("SetPosition")) position_ = position;
}
void BannerView::Destroy() {
    destroyed_ = true;
    loading_ = false;
}

namespace {
// Pixels per density-independent unit: the screen's density, as phones report it (160 dpi is 1).
float density() {
    // A phone held sideways is about 411 units tall, whatever its pixels.
    return std::max(1.0f, float(Screen::height()) / 411.0f);
}
}  // namespace

// On a screen 1080 pixels high the density is about 2.63, so a banner 50 units high takes about
// 131 pixels. Heights below 411 keep a density of 1.
float BannerView::GetHeightInPixels() const { return float(size_.height) * density(); }
float BannerView::GetWidthInPixels() const { return float(size_.width) * density(); }

void BannerView::Click() {
    if (!onScreen()) return;
    std::shared_ptr<AdHandle> self = weak_from_this().lock();
    Application::OpenURL(MobileAds::creativeLink(AdFormat::Banner, creative_));
    // Both events are queued rather than called, so the game hears Opening and then Closed when
    // the queue is drained, not inside Click.
    sdk_->postFor(self, TapeEvent{TapeKind::Opening});
    sdk_->postFor(self, TapeEvent{TapeKind::Closed});
}

void BannerView::loaded() {
    if (OnBannerAdLoaded) OnBannerAdLoaded();
    // A banner on screen earns its first impression at once.
    if (!paid_ && !hidden_) {
        // Set before posting and not reset anywhere, so reloading the same view brings no second
        // payment. The amount is in millionths: 500 to 20000 is 0.0005 to 0.02 of the currency.
        paid_ = true;
        TapeEvent paid{TapeKind::Paid};
        paid.value = int64_t(sdk_->draw(500, 20000));
        sdk_->postFor(weak_from_this().lock(), paid);
    }
}
void BannerView::failedToLoad(const AdError& e) {
    if (OnBannerAdLoadFailed) OnBannerAdLoadFailed(e);
}

InterstitialAd::InterstitialAd(MobileAds& sdk, std::string unit)
    : AdHandle(sdk, AdFormat::Interstitial, std::move(unit)) {}
void InterstitialAd::Show() {
    if (!usable("Show")) return;
    if (!loaded_ || sdk_->presentation_) return;  // the interstitial offers no failed-to-show event
    sdk_->present(*this);
}
void InterstitialAd::Destroy() {
    destroyed_ = true;
    loaded_ = loading_ = false;
    // Destroying the ad that is on screen must also take it down, or the listener would stay
    // paused. The id test leaves another ad's presentation alone.
    if (sdk_->presentation_ && sdk_->presentation_->handleId == id_) sdk_->endPresentation();
}
void InterstitialAd::loaded() {
    if (OnAdLoaded) OnAdLoaded();
}
void InterstitialAd::failedToLoad(const AdError& e) {
    if (OnAdFailedToLoad) OnAdFailedToLoad(e);
}

RewardedAd::RewardedAd(MobileAds& sdk, std::string unit) : AdHandle(sdk, AdFormat::Rewarded, std::move(unit)) {}
void RewardedAd::Show() {
    if (!usable("Show")) return;
    AdError error;
    // Readiness is tested first, so an unloaded ad reports NotReady even while another ad is on
    // screen.
    if (!loaded_) error = {AdErrorCode::NotReady, "The ad is not ready to be shown."};
    else if (sdk_->presentation_) error = {AdErrorCode::AlreadyShowing, "Another ad is already on screen."};
    else {
        sdk_->present(*this);
        return;
    }
    TapeEvent failed{TapeKind::FailedToShow};
    failed.code = int(error.code);
    failed.message = error.message;
    // The failure goes through the queue like other events, so OnAdFailedToShow does not run
    // inside the game's call to Show.
    sdk_->postFor(weak_from_this().lock(), failed);
}
void RewardedAd::Destroy() {
    destroyed_ = true;
    loaded_ = loading_ = false;
    if (sdk_->presentation_ && sdk_->presentation_->handleId == id_) sdk_->endPresentation();
}
void RewardedAd::loaded() {
    if (OnAdLoaded) OnAdLoaded();
}
void RewardedAd::failedToLoad(const AdError& e) {
    if (OnAdFailedToLoad) OnAdFailedToLoad(e);
}

// ---- the network

NetworkSettings& MobileAds::defaultSettings() {
    static NetworkSettings s;
    return s;
}

MobileAds::MobileAds(NetworkSettings settings) : settings_(settings), rng_(settings.seed) {}

MobileAds::~MobileAds() {
    {
        std::lock_guard lock(jobMutex_);
        // Set under the mutex so that a worker cannot test its wait condition, miss the change and
        // then sleep through the notification. Jobs not yet taken are dropped.
        stop_ = true;
        jobs_.clear();
    }
    jobCv_.notify_all();
    // A worker may be waiting for its turn instead of for a job; without this wake-up the join
    // below could hang.
    turnCv_.notify_all();
    // Joined without holding jobMutex_, since workers must lock it again to see stop_, and before
    // the members they use are destroyed.
    for (auto& t : workers_) t.join();
    if (presentation_) AudioListener::setPause(listenerWasPaused_);
}

MobileAds& MobileAds::of(Engine& engine) {
    if (auto* sdk = engine.subsystem<MobileAds>()) return *sdk;
    auto sdk = std::make_unique<MobileAds>(defaultSettings());
    sdk->engine_ = &engine;
    // Starts at the engine's current time. From a clock of 0 in an engine already 100 seconds old,
    // a job due at 0.8 would be overdue at the first frame instead of waiting out its delay.
    sdk->clock_ = engine.time().unscaledTime;
    MobileAds& ref = *sdk;
    engine.addSubsystem(std::move(sdk));
    return ref;
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // A build without the ad network: the SDK never comes up, as on a device with ads blocked.
    if (!Services::builtIn()) return;
    // The delay is paid once; a request after completion is scheduled for the current time, but
    // its callback still comes from a worker.
    const double delay = initialized_ ? 0.0 : settings_.initDelay;
    initStarted_ = true;
    if (source_) {
        // A replay's network was up long before its run began.
        ExecuteInUpdate([this, cb = std::move(onComplete)] {
            initialized_ = true;
            if (cb) cb(InitializationStatus{});
        });
        return;
    }
    schedule(delay, [this, cb = std::move(onComplete)] {
        // The flag goes up before the callback, so initialized() is already true inside it.
        initialized_ = true;
        if (cb) cb(InitializationStatus{});
    });
}

std::shared_ptr<BannerView> MobileAds::createBanner(const std::string& unit, AdSize size, AdPosition position) {
    auto h = std::make_shared<BannerView>(*this, unit, size, position);
    // Handles are appended in creation order, which gives slots() and the ordinals their
    // oldest-first order.
    handles_.push_back(h);
    return h;
}
std::shared_ptr<InterstitialAd> MobileAds::createInterstitial(const std::string& unit) {
    auto h = std::make_shared<InterstitialAd>(*this, unit);
    handles_.push_back(h);
    return h;
}
std::shared_ptr<RewardedAd> MobileAds::createRewarded(const std::string& unit) {
    auto h = std::make_shared<RewardedAd>(*this, unit);
    handles_.push_back(h);
    return h;
}

std::shared_ptr<AdHandle> MobileAds::lockHandle(uint64_t id) const {
    for (auto& w : handles_)
        if (auto h = w.lock(); h && h->id_ == id) return h;
    return nullptr;
}

std::vector<std::shared_ptr<BannerView>> MobileAds::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& w : handles_)
        if (auto h = w.lock(); h && h->format_ == AdFormat::Banner)
            out.push_back(std::static_pointer_cast<BannerView>(h));
    return out;
}

// An empty or reversed range returns lo and consumes no random number, so changing such a setting
// also shifts the values drawn later from the same seed.
double MobileAds::draw(double lo, double hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

void MobileAds::load(AdHandle& h) {
    // Forget handles the game has dropped.
    std::erase_if(handles_, [](const std::weak_ptr<AdHandle>& w) { return w.expired(); });
    h.loading_ = true;
    h.loaded_ = false;
    // Each load takes a new ticket, and an answer counts only if its ticket is still the current
    // one. If LoadAd is called twice before an answer, the first answer carries 1, finds 2 on the
    // handle and is dropped.
    const uint64_t ticket = ++h.ticket_;
    if (source_) {
        // Played as recorded: an ad that was ready when the run began is ready again; every
        // other answer comes from the recording when it came then.
        if (auto creative = source_->takeReadyAtStart(h.format_, h.unit_)) {
            std::weak_ptr<AdHandle> weak = h.weak_from_this();
            const int c = *creative;
            ExecuteInUpdate([this, weak, ticket, c] {
                auto handle = weak.lock();
                if (!handle || handle->destroyed_ || handle->ticket_ != ticket) return;
                TapeEvent e{TapeKind::Loaded};
                e.creative = c;
                deliver(*handle, e);
            });
        }
        return;
    }
    // Everything random is drawn here, on the main thread, so a seed repeats a run.
    std::optional<AdError> error;
    // The first failing test decides the error. Only a well-formed id of this network, with the
    // network reachable, uses up a draw for the fill: at a rate of 0.9, a draw of 0.95 is no fill
    // and 0.3 brings an ad.
    if (h.unit_.empty()) error = AdError{AdErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty."};
    else if (!isUnitIdForm(h.unit_))
        error =
            AdError{AdErrorCode::InvalidRequest,
                    "Invalid request: \"" + h.unit_ + "\" is not an ad unit id (prefix-pub-<16 digits>/<10 digits>)."};
    else if (h.unit_.rfind(kUnitPrefix, 0) != 0)
        error = AdError{AdErrorCode::InvalidRequest,
                        "Invalid request: ad unit " + h.unit_ + " does not belong to this network."};
    else if (!settings_.reachable)
        error = AdError{AdErrorCode::NetworkError, "Network error: the ad server cannot be reached."};
    else if (draw(0, 1) >= settings_.fillRate)
        error = AdError{AdErrorCode::NoFill, "No fill: the network had no ad for this request."};
    // Latency and creative are drawn for failures too, so errors also arrive after a delay. A
    // maximum set below the minimum gives the minimum.
    const double latency = draw(settings_.latencyMin, std::max(settings_.latencyMin, settings_.latencyMax));
    // Truncation turns the range into an index: with three creatives, 2.7 gives 2. Taking off 1e-9
    // keeps the result below the count.
    const int creative = int(draw(0, creativeCount(h.format_) - 1e-9));
    // Jobs and queued actions hold only weak references, so a load in progress does not keep alive
    // a handle the game has dropped.
    std::weak_ptr<AdHandle> weak = h.weak_from_this();
    schedule(latency, [this, weak, ticket, error, creative] {
        // On a worker: the answer travels to the game through the main-thread queue.
        ExecuteInUpdate([this, weak, ticket, error, creative] {
            auto handle = weak.lock();
            // Tested when the action runs, on the main thread, because the game can destroy or
            // reload the handle after the answer was posted.
            if (!handle || handle->destroyed_ || handle->ticket_ != ticket) return;
            TapeEvent e{error ? TapeKind::FailedToLoad : TapeKind::Loaded};
            e.creative = creative;
            if (error) {
                e.code = int(error->code);
                e.message = error->message;
            }
            deliver(*handle, e);
        });
    });
}

// A null handle is accepted: its weak reference locks to nothing and the event is dropped when the
// action runs.
void MobileAds::postFor(const std::shared_ptr<AdHandle>& handle, TapeEvent event) {
    if (source_) return;  // a replay's events come from its recording
    std::weak_ptr<AdHandle> weak = handle;
    ExecuteInUpdate([this, weak, event = std::move(event)] {
        auto h = weak.lock();
        if (h && !h->destroyed_) deliver(*h, event);
    });
}

// Counts the older live ads of the same format and unit: the third such banner gives 2, or 1 once
// an earlier one is destroyed. The filter must stay the same as in findLive, which turns a
// recorded ordinal back into an ad.
int MobileAds::ordinalOf(const AdHandle& h) const {
    int n = 0;
    for (auto& w : handles_) {
        auto o = w.lock();
        if (!o || o->destroyed_ || o->format_ != h.format_ || o->unit_ != h.unit_) continue;
        if (o.get() == &h) return n;
        ++n;
    }
    return n;
}

std::shared_ptr<AdHandle> MobileAds::findLive(AdFormat format, const std::string& unit, int ordinal) const {
    int n = 0;
    for (auto& w : handles_) {
        auto o = w.lock();
        if (!o || o->destroyed_ || o->format_ != format || o->unit_ != unit) continue;
        if (n++ == ordinal) return o;
    }
    return nullptr;
}

std::vector<SlotState> MobileAds::slots() const {
    std::vector<SlotState> out;
    for (auto& w : handles_)
        if (auto h = w.lock(); h && !h->destroyed_) out.push_back({h->format_, h->unit_, h->loaded_, h->creative_});
    return out;
}

void MobileAds::deliver(AdHandle& h, TapeEvent e) {
    e.format = h.format_;
    e.unit = h.unit_;
    // Worked out before any callback runs, since a callback may destroy or create ads and so
    // change the numbering.
    e.ordinal = ordinalOf(h);
    // The tape hears of the event before the game does, so an ad shown from inside a callback is
    // recorded after the event that led to it.
    if (tape_) tape_->seen(e);
    const AdError error{AdErrorCode(e.code), e.message};
    const AdValue value{"USD", e.value};
    switch (e.kind) {
        case TapeKind::Loaded:
            h.loading_ = false;
            // State changes before the callback, so a handler that calls Show straight from
            // OnAdLoaded finds the ad ready.
            h.loaded_ = true;
            h.creative_ = e.creative;
            h.loaded();
            return;
        case TapeKind::FailedToLoad:
            h.loading_ = false;
            h.failedToLoad(error);
            return;
        // These two mark the screen's state for recordings and have no callback in the game.
        case TapeKind::Presented:
        case TapeKind::Ended: return;
        default: break;
    }
    // The casts rely on format_, which each handle class fixes in its constructor.
    if (h.format_ == AdFormat::Banner) {
        auto& b = static_cast<BannerView&>(h);
        if (e.kind == TapeKind::Opening && b.OnAdOpening) b.OnAdOpening();
        if (e.kind == TapeKind::Closed && b.OnAdClosed) b.OnAdClosed();
        if (e.kind == TapeKind::Paid && b.OnAdPaid) b.OnAdPaid(value);
    } else if (h.format_ == AdFormat::Interstitial) {
        auto& i = static_cast<InterstitialAd&>(h);
        if (e.kind == TapeKind::Opening && i.OnAdOpening) i.OnAdOpening();
        if (e.kind == TapeKind::Closed && i.OnAdClosed) i.OnAdClosed();
        if (e.kind == TapeKind::Paid && i.OnPaidEvent) i.OnPaidEvent(value);
    } else {
        auto& r = static_cast<RewardedAd&>(h);
        if (e.kind == TapeKind::Opening && r.OnAdOpening) r.OnAdOpening();
        if (e.kind == TapeKind::Closed && r.OnAdClosed) r.OnAdClosed();
        if (e.kind == TapeKind::Paid && r.OnPaidEvent) r.OnPaidEvent(value);
        if (e.kind == TapeKind::Reward && r.OnUserEarnedReward) r.OnUserEarnedReward(Reward{});
        if (e.kind == TapeKind::FailedToShow && r.OnAdFailedToShow) r.OnAdFailedToShow(error);
    }
}

void MobileAds::playDue() {
    for (TapeEvent& e : source_->takeDue()) {
        // Ended carries no unit or ordinal, so it closes whatever is on screen without looking up
        // a handle.
        if (e.kind == TapeKind::Ended) {
            endPresentation();
            continue;
        }
        auto h = findLive(e.format, e.unit, e.ordinal);
        if (!h) {
            logf("Ads SDK: the recorded event for {} finds no such ad in this run", e.unit);
            continue;
        }
        deliver(*h, e);
    }
}

// ---- presentation

void MobileAds::present(AdHandle& h) {
    if (source_) {
        // In a replay the recording decides whether Show has an effect, and its creative replaces
        // the one on the handle.
        auto shown = source_->takePresented(h.format_, h.unit_, ordinalOf(h));
        if (!shown) {
            log("Ads SDK: the recorded run showed no ad here");
            return;
        }
        h.creative_ = shown->creative;
    }
    showNow(h);
}

void MobileAds::showNow(AdHandle& h) {
    Presentation p;
    p.format = h.format_;
    // The id is kept instead of a pointer, so the presentation can outlast a handle the game
    // drops.
    p.handleId = h.id_;
    p.unitId = h.unit_;
    p.creative = h.creative_;
    p.shownAt = now();
    // Rewarded ads get no countdown and can be closed at any time, which loses the reward if the
    // video has not played through.
    p.countdown = h.format_ == AdFormat::Interstitial ? settings_.interstitialCountdown : 0;
    p.length = h.format_ == AdFormat::Rewarded ? settings_.rewardedLength : 0;
    presentation_ = p;
    h.loaded_ = false;  // an ad is shown once
    // A full-screen ad silences the game while it is up.
    listenerWasPaused_ = AudioListener::pause();
    // The earlier pause state has been saved by now; taken after this call it would read true, and
    // the game would stay silent once the ad closed.
    AudioListener::setPause(true);
    if (tape_) {
        TapeEvent shown{TapeKind::Presented};
        shown.format = h.format_;
        shown.unit = h.unit_;
        shown.ordinal = ordinalOf(h);
        shown.creative = h.creative_;
        tape_->seen(shown);
    }
    // In a replay Opening and Paid come from the recording, so nothing is drawn or posted here.
    if (source_) return;
    auto self = h.weak_from_this().lock();
    TapeEvent paid{TapeKind::Paid};
    paid.value = int64_t(draw(2000, 60000));
    postFor(self, TapeEvent{TapeKind::Opening});
    postFor(self, paid);
}

void MobileAds::endPresentation() {
    // With nothing on screen the saved pause state is stale and must not be applied.
    if (!presentation_) return;
    presentation_.reset();
    AudioListener::setPause(listenerWasPaused_);
}

double MobileAds::presentationElapsed() const { return presentation_ ? now() - presentation_->shownAt : 0; }

bool MobileAds::canClosePresentation() const {
    if (!presentation_) return false;
    // An interstitial shown at second 10 with a countdown of 5 can be closed from second 15 on.
    return presentationElapsed() >= presentation_->countdown;
}

void MobileAds::closePresentation() {
    if (source_ || !canClosePresentation()) return;  // a replay's ads close as they did then
    // Copied first, because endPresentation resets the presentation that holds it.
    const uint64_t id = presentation_->handleId;
    endPresentation();
    // Recorded here rather than through deliver, so the closing reaches the tape even if the
    // handle is gone.
    if (tape_) tape_->seen(TapeEvent{TapeKind::Ended});
    postFor(lockHandle(id), TapeEvent{TapeKind::Closed});
}

void MobileAds::clickPresentation() {
    if (presentation_) Application::OpenURL(creativeLink(presentation_->format, presentation_->creative));
}

void MobileAds::tickViewer() {
    if (!presentation_ || source_) return;
    Presentation& p = *presentation_;
    const double elapsed = presentationElapsed();
    if (p.format == AdFormat::Rewarded && !p.rewardSent && elapsed >= p.length) {
        // Watched to the end: the reward is earned now, before the player closes the video.
        p.rewardSent = true;
        postFor(lockHandle(p.handleId), TapeEvent{TapeKind::Reward});
    }
    switch (settings_.viewer) {
        case NetworkSettings::Viewer::Player: break;
        case NetworkSettings::Viewer::Watch:
            // Closing resets the presentation that p refers to, so p must not be used after this
            // call.
            if (p.format == AdFormat::Interstitial ? elapsed >= p.countdown : p.rewardSent) closePresentation();
            break;
        case NetworkSettings::Viewer::Skip:
            // A rewarded ad is left after one second, so with the default length of 15 this viewer
            // earns no reward.
            if (elapsed >= (p.format == AdFormat::Interstitial ? p.countdown : 1.0)) closePresentation();
            break;
    }
}

// ---- the main-thread queue

void MobileAds::ExecuteInUpdate(std::function<void()> action) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(action));
}

size_t MobileAds::queuedActions() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

size_t MobileAds::drainMainThreadQueue() {
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return 0;
        // The swap lets the actions run without the lock. They may call ExecuteInUpdate
        // themselves, which would deadlock on a mutex still held here.
        batch_.swap(queue_);
    }
    // Actions posted while these run wait for the next frame, behind them.
    size_t n = 0;
    for (auto& a : batch_) {
        // One failing handler must not stop the actions behind it; it still counts as run.
        try {
            a();
        } catch (const std::exception& ex) {
            logf("Ads SDK: an event handler failed: {}", ex.what());
        }
        ++n;
    }
    batch_.clear();
    return n;
}

void MobileAds::frameQueue() {
    if (source_) {
        // Recorded events go straight to the handles, ahead of queued actions such as answers for
        // ads that were ready at the start.
        playDue();
        drainMainThreadQueue();
        return;
    }
    // An SDK built without an engine moves its clock only when advanceTo is called from outside.
    if (engine_) advanceTo(engine_->time().unscaledTime);
    // What fell due by this frame's clock reaches this frame's queue: the workers only post, so
    // this waits microseconds, and a headless run at full speed sees the latencies a player would.
    settle();
    // Comes after the clock has moved and before the drain, so a reward or closing decided in this
    // frame reaches the game in this frame.
    tickViewer();
    drainMainThreadQueue();
}

void MobileAds::endOfFrame() {
    if (!source_) return;
    for (const TapeEvent& e : source_->takeUnasked()) {
        auto h = findLive(e.format, e.unit, e.ordinal);
        // An ad shown earlier in the frame keeps the screen, and a recorded ad with no counterpart
        // in this run is skipped.
        if (!h || presentation_) continue;
        h->creative_ = e.creative;
        showNow(*h);
    }
}

// ---- workers and time

void MobileAds::startWorkers() {
    // Runs under the caller's jobMutex_. Threads start with the first scheduled job, so an SDK
    // that schedules nothing has none.
    if (!workers_.empty()) return;
    for (int i = 0; i < 2; ++i) workers_.emplace_back([this] { workerLoop(); });
}

namespace {
// The standard heap functions keep the largest element in front, so the comparison is reversed to
// put the earliest due time there. Jobs due at the same time go by sequence number, in the order
// they were scheduled.
bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
}  // namespace

void MobileAds::schedule(double delay, std::function<void()> work) {
    {
        std::lock_guard lock(jobMutex_);
        startWorkers();
        // Due times are absolute on the SDK clock, and a negative delay counts as zero.
        jobs_.push_back(Job{now() + std::max(0.0, delay), nextSeq_++, std::move(work)});
        std::push_heap(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return later(a, b); });
    }
    jobCv_.notify_all();
}

void MobileAds::advanceTo(double seconds) {
    bool due = false;
    {
        std::lock_guard lock(jobMutex_);
        // The clock never runs backwards. It is atomic, yet it is written under jobMutex_ so that
        // a worker about to wait cannot miss the job this makes due.
        clock_ = std::max(clock_.load(), seconds);
        due = !jobs_.empty() && jobs_.front().due <= clock_;
    }
    if (due) jobCv_.notify_all();
}

void MobileAds::workerLoop() {
    std::unique_lock lock(jobMutex_);
    for (;;) {
        jobCv_.wait(lock, [&] { return stop_ || (!jobs_.empty() && jobs_.front().due <= clock_); });
        if (stop_) return;
        std::pop_heap(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return later(a, b); });
        Job job = std::move(jobs_.back());
        jobs_.pop_back();
        // Counted from the moment the job leaves the heap, including its wait for a turn, so
        // settle and pendingJobs do not overlook it.
        ++running_;
        // Jobs finish in the order they fell due, whichever worker took them, so what they post
        // reaches the queue in that order too.
        const uint64_t turn = nextPop_++;
        // Turns are handed out under the same lock as the pop, so they follow due order. If one
        // worker holds turn 4 and the other turn 5, the second waits here until the first has
        // raised nextRun_ to 5.
        turnCv_.wait(lock, [&] { return stop_ || nextRun_ == turn; });
        if (stop_) return;
        // The work runs unlocked, so the main thread can go on scheduling jobs and publishing the
        // clock.
        lock.unlock();
        // An exception must not get past this point: it would end the process, and nextRun_ would
        // not advance for the jobs behind.
        try {
            job.work();
        } catch (...) {}
        lock.lock();
        ++nextRun_;
        --running_;
        turnCv_.notify_all();
        idleCv_.notify_all();
    }
}

void MobileAds::settle() {
    std::unique_lock lock(jobMutex_);
    // Both halves are needed: an empty heap can still leave a job running, and idle workers may
    // not yet have taken a job that is due.
    idleCv_.wait(lock, [&] { return running_ == 0 && (jobs_.empty() || jobs_.front().due > clock_); });
}

size_t MobileAds::pendingJobs() const {
    std::lock_guard lock(jobMutex_);
    return jobs_.size() + size_t(running_);
}

// ---- creatives: pictures of our own sister games

namespace {
struct Creative {
    const char* link;
};
constexpr Creative kBanners[] = {{"https://sister-games.example/tractor-valley"},
                                 {"https://sister-games.example/harbour-ferry"},
                                 {"https://sister-games.example/snow-plough-town"}};
constexpr Creative kFull[] = {{"https://sister-games.example/harbour-ferry"},
                              {"https://sister-games.example/tractor-valley"},
                              {"https://sister-games.example/taxi-rush"}};
}  // namespace

int MobileAds::creativeCount(AdFormat format) {
    return format == AdFormat::Banner      ? int(std::size(kBanners))
        : format == AdFormat::Interstitial ? int(std::size(kFull))
                                           : 2;
}

std::string MobileAds::creativeLink(AdFormat format, int creative) {
    const int n = creativeCount(format);
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: with three creatives, -1 becomes 2. Rewarded ads have a count of 2 and use the first
    // two entries of kFull.
    creative = ((creative % n) + n) % n;
    return format == AdFormat::Banner ? kBanners[creative].link : kFull[creative].link;
}

}  // namespace tb::ads
