#pragma once
// The mobile ads SDK: a simulated ad network of our own that behaves like a real one, offline.
//
// It runs worker threads of its own. Initialisation completes on a worker after a delay and the
// completion callback runs there; each load completes on a worker after a latency, and a share
// of loads (one minus the fill rate) fails with an error code and message. Every ad event reaches
// the game only through the SDK's main-thread queue, which runs during a frame, in the order the
// events were posted. Events of a handle that has been destroyed are dropped there.
//
// Time is the SDK's clock: the engine's real time, published once a frame. In the window that is
// the wall clock; in a headless run it is the host's fixed frames, so a run at full speed sees the
// same latencies as a player would.
#include "platform/ads_sdk/AdTypes.hpp"
#include "platform/core/Engine.hpp"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tb::ads {

// The network's own name and its published test units (always safe to request).
inline constexpr std::string_view kNetworkName = "Pebble Ads";
inline constexpr std::string_view kUnitPrefix = "pbl-pub-";
inline constexpr const char* kTestBannerUnit = "pbl-pub-0000000000000000/1000000001";
inline constexpr const char* kTestInterstitialUnit = "pbl-pub-0000000000000000/1000000002";
inline constexpr const char* kTestRewardedUnit = "pbl-pub-0000000000000000/1000000003";

// "<prefix>-pub-<16 digits>/<10 digits>", the form every network's unit ids take.
bool isUnitIdForm(std::string_view id);

enum class AdFormat { Banner, Interstitial, Rewarded };

class MobileAds;

// What every ad handle shares. Handles belong to the game (shared_ptr); the SDK keeps only weak
// references, so a handle the game drops simply goes away.
class AdHandle : public std::enable_shared_from_this<AdHandle> {
public:
    virtual ~AdHandle() = default;
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    const std::string& unitId() const { return unit_; }
    AdFormat format() const { return format_; }
    uint64_t id() const { return id_; }
    bool destroyed() const { return destroyed_; }
    bool loading() const { return loading_; }
    // Which of the network's pictures this ad shows (valid once loaded).
    int creative() const { return creative_; }
    // Loads an ad for this handle; a new load discards one in progress.
    void LoadAd(const AdRequest& request);

protected:
    AdHandle(MobileAds& sdk, AdFormat format, std::string unit);
    // False (and a log line) once destroyed: the handle then does nothing.
    bool usable(const char* operation) const;
    virtual void loaded() = 0;
    virtual void failedToLoad(const AdError& error) = 0;

    friend class MobileAds;
    MobileAds* sdk_;
    AdFormat format_;
    std::string unit_;
    uint64_t id_;
    uint64_t ticket_ = 0;  // the load in progress; older completions are dropped
    bool destroyed_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    int creative_ = 0;
};

class BannerView final : public AdHandle {
public:
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void()> OnAdOpening;  // the player tapped the banner
    std::function<void()> OnAdClosed;   // the ad's page was closed again
    std::function<void(const AdValue&)> OnAdPaid;

    BannerView(MobileAds& sdk, std::string unit, AdSize size, AdPosition position);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    void Destroy();
    float GetHeightInPixels() const;
    float GetWidthInPixels() const;

    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool isLoaded() const { return loaded_; }
    // On screen: loaded, not hidden, not destroyed.
    bool onScreen() const { return loaded_ && !hidden_ && !destroyed_; }
    // The host: the player tapped the banner (opens its page and comes back).
    void Click();

private:
    void loaded() override;
    void failedToLoad(const AdError& error) override;
    AdSize size_;
    AdPosition position_;
    bool hidden_ = false;
    bool paid_ = false;
};

class InterstitialAd final : public AdHandle {
public:
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
    std::function<void(const AdValue&)> OnPaidEvent;

    InterstitialAd(MobileAds& sdk, std::string unit);
    bool IsLoaded() const { return loaded_ && !destroyed_; }
    void Show();
    void Destroy();

private:
    void loaded() override;
    void failedToLoad(const AdError& error) override;
    friend class MobileAds;
};

class RewardedAd final : public AdHandle {
public:
    std::function<void()> OnAdLoaded;
    std::function<void(const AdError&)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void(const AdError&)> OnAdFailedToShow;
    std::function<void()> OnAdClosed;
    std::function<void(const Reward&)> OnUserEarnedReward;
    std::function<void(const AdValue&)> OnPaidEvent;

    RewardedAd(MobileAds& sdk, std::string unit);
    bool IsLoaded() const { return loaded_ && !destroyed_; }
    void Show();
    void Destroy();

private:
    void loaded() override;
    void failedToLoad(const AdError& error) override;
    friend class MobileAds;
};

// What the game saw the network do, kept by recordings of runs; a replay plays the network as
// recorded from them (MobileAds::playFrom) instead of drawing its own answers.
enum class TapeKind {
    Loaded = 1,
    FailedToLoad = 2,
    Opening = 3,
    Closed = 4,
    Paid = 5,
    Reward = 6,
    FailedToShow = 7,
    Presented = 8,  // a full-screen ad came on screen
    Ended = 9,      // the player (or the simulated viewer) closed it
};
struct TapeEvent {
    TapeEvent() = default;
    explicit TapeEvent(TapeKind k) : kind(k) {}
    TapeKind kind = TapeKind::Loaded;
    AdFormat format = AdFormat::Banner;
    std::string unit;
    int ordinal = 0;  // among the live ads of the same format and unit, oldest first
    int creative = 0;
    int code = 0;
    int64_t value = 0;
    std::string message;
};
// A live ad, as a run's start keeps it.
struct SlotState {
    AdFormat format = AdFormat::Banner;
    std::string unit;
    bool loaded = false;
    int creative = 0;
};
class AdTape {
public:
    virtual ~AdTape() = default;
    virtual void seen(const TapeEvent& event) = 0;
};
class AdTapeSource {
public:
    virtual ~AdTapeSource() = default;
    // The events of the frame now running, in order, but for the ads that came on screen (the
    // game's own Show takes those); each is given once.
    virtual std::vector<TapeEvent> takeDue() = 0;
    // At the frame's end: the ads of this frame that came on screen without the game asking.
    virtual std::vector<TapeEvent> takeUnasked() = 0;
    // Whether the recording had this ad come on screen now; the event is taken.
    virtual std::optional<TapeEvent> takePresented(AdFormat format, const std::string& unit, int ordinal) = 0;
    // The picture of an ad of this format and unit that was ready when the run began (taken).
    virtual std::optional<int> takeReadyAtStart(AdFormat format, const std::string& unit) = 0;
};

// The full-screen ad on screen, if any.
struct Presentation {
    AdFormat format = AdFormat::Interstitial;
    uint64_t handleId = 0;
    std::string unitId;
    int creative = 0;
    double shownAt = 0;
    double countdown = 0;  // interstitial: seconds before it can be closed
    double length = 0;     // rewarded: seconds the video plays
    bool rewardSent = false;
};

class MobileAds final : public Subsystem {
public:
    explicit MobileAds(NetworkSettings settings = defaultSettings());
    ~MobileAds() override;

    // The SDK of an engine, made on first use with the process's default settings.
    static MobileAds& of(Engine& engine);
    // The settings new SDKs start with (the command line writes them).
    static NetworkSettings& defaultSettings();

    // Main thread only. Tests and the command line may change them at any time.
    NetworkSettings& settings() { return settings_; }

    // Starts initialisation; `onComplete` runs on an SDK thread once it is done. Asking again
    // after completion calls back again.
    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    bool initialized() const { return initialized_.load(); }

    std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unit);
    std::shared_ptr<RewardedAd> createRewarded(const std::string& unit);

    // ---- the main-thread queue
    // Safe from any thread; the action runs on the main thread during a later frame.
    void ExecuteInUpdate(std::function<void()> action);
    // Runs every action posted so far, in order; returns how many ran.
    size_t drainMainThreadQueue();
    size_t queuedActions() const;

    // ---- time
    double now() const { return clock_.load(); }
    // Publishes the SDK clock (seconds); workers complete what is due.
    void advanceTo(double seconds);
    // Tests: waits until the workers have finished every job due by now.
    void settle();
    size_t pendingJobs() const;

    // ---- the full-screen ad on screen (main thread)
    const std::optional<Presentation>& presentation() const { return presentation_; }
    double presentationElapsed() const;
    // Whether the player may close the ad now (an interstitial after its countdown).
    bool canClosePresentation() const;
    // The player (or the simulated viewer) closes the ad.
    void closePresentation();
    // The player clicked the ad's picture: opens the advertiser's page.
    void clickPresentation();
    // Banners the game holds, for drawing (weak; dropped handles vanish).
    std::vector<std::shared_ptr<BannerView>> banners() const;

    // The engine's frame hook: publishes the clock, lets the workers finish what is due, runs
    // the viewer, drains the queue.
    void frameQueue() override;
    void endOfFrame() override;

    // ---- recordings
    // Every event the game sees from now on goes to `tape` too (nullptr: none).
    void recordTo(AdTape* tape) { tape_ = tape; }
    // The network as recorded: from now on nothing is drawn and no worker runs; every answer,
    // every ad on screen and its closing come from `source` (nullptr: the live network again).
    void playFrom(AdTapeSource* source) { source_ = source; }
    bool playingTape() const { return source_ != nullptr; }
    // The live ads, oldest first.
    std::vector<SlotState> slots() const;

    // The advertiser's page of a creative (our own sister games).
    static std::string creativeLink(AdFormat format, int creative);
    static int creativeCount(AdFormat format);

private:
    friend class AdHandle;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardedAd;

    struct Job {
        double due;
        uint64_t seq;
        std::function<void()> work;
    };
    void schedule(double delay, std::function<void()> work);
    void workerLoop();
    void startWorkers();
    void load(AdHandle& handle);
    // Posts the event for the handle: dropped if the handle is gone or destroyed by then.
    void postFor(const std::shared_ptr<AdHandle>& handle, TapeEvent event);
    // The event reaches the handle's callbacks now (and the tape, when recording).
    void deliver(AdHandle& handle, TapeEvent event);
    int ordinalOf(const AdHandle& handle) const;
    std::shared_ptr<AdHandle> findLive(AdFormat format, const std::string& unit, int ordinal) const;
    void playDue();
    std::shared_ptr<AdHandle> lockHandle(uint64_t id) const;
    void present(AdHandle& handle);
    void showNow(AdHandle& handle);
    void endPresentation();
    void tickViewer();
    double draw(double lo, double hi);

    NetworkSettings settings_;
    AdTape* tape_ = nullptr;
    AdTapeSource* source_ = nullptr;
    std::mt19937_64 rng_;
    Engine* engine_ = nullptr;
    std::atomic<double> clock_{0};
    std::atomic<bool> initialized_{false};
    std::atomic<bool> initStarted_{false};
    uint64_t nextHandleId_ = 1;
    std::vector<std::weak_ptr<AdHandle>> handles_;
    std::optional<Presentation> presentation_;
    bool listenerWasPaused_ = false;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> batch_;  // reused by the drain, main thread only

    mutable std::mutex jobMutex_;
    std::condition_variable jobCv_;
    std::condition_variable idleCv_;
    std::condition_variable turnCv_;
    uint64_t nextPop_ = 0, nextRun_ = 0;
    std::vector<Job> jobs_;  // a heap by due time, then order
    uint64_t nextSeq_ = 0;
    int running_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tb::ads
