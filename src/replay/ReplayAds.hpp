#pragma once
// The ad network of a run: what a recording keeps of it, and the network as recorded in a replay.
//
// The recorder keeps the ads that were live when the run began (their format, unit, whether each
// was ready) and every event the game saw, tagged with the run's frame. A replay's network draws
// nothing and runs no worker: an ad ready at the start is ready again as soon as the game asks
// for it, and every later answer, every ad on screen and its closing happen in the frame they
// happened in then.
#include "platform/ads_sdk/MobileAds.hpp"
#include "replay/RunRecording.hpp"

#include <memory>
#include <vector>

namespace tb {

class Engine;

class AdTapeRecorder final : public ads::AdTape {
public:
    // Keeps the network's live ads in `slots` and its events in `events` from now on. The
    // network is asked for when a frame starts, so one made during the run is recorded too.
    static std::unique_ptr<AdTapeRecorder> start(Engine& engine, std::vector<AdSlotState>& slots,
                                                 std::vector<AdEvent>& events);
    ~AdTapeRecorder() override;
    void frameStarted(long long frame);
    void finish();
    void seen(const ads::TapeEvent& event) override;

private:
    AdTapeRecorder(Engine& engine, std::vector<AdEvent>& events) : engine_(engine), events_(events) {}
    void attach();
    Engine& engine_;
    std::vector<AdEvent>& events_;
    ads::MobileAds* sdk_ = nullptr;
    long long frame_ = 0;
};

class AdTapePlayer final : public ads::AdTapeSource {
public:
    AdTapePlayer(const std::vector<AdSlotState>& slots, const std::vector<AdEvent>& events);
    void setFrame(long long frame) { frame_ = frame; }
    std::vector<ads::TapeEvent> takeDue() override;
    std::vector<ads::TapeEvent> takeUnasked() override;
    std::optional<ads::TapeEvent> takePresented(ads::AdFormat format, const std::string& unit, int ordinal) override;
    std::optional<int> takeReadyAtStart(ads::AdFormat format, const std::string& unit) override;

private:
    std::vector<AdSlotState> slots_;
    std::vector<bool> slotTaken_;
    const std::vector<AdEvent>& events_;
    std::vector<bool> taken_;
    size_t next_ = 0;       // the first event not before the current frame
    long long frame_ = -1;  // no frame of the run before the first one runs
    void seek();
};

ads::TapeEvent toTape(const AdEvent& e);
AdEvent fromTape(const ads::TapeEvent& e, long long frame);

}  // namespace tb
