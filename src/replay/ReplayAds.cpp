/*
 * Carries ad events between the ad network's tape and a run's recording. While recording, the
 * network calls seen and the recorder stamps the event with the frame last given to frameStarted.
 * In a replay, setFrame has to come before the take calls, which hand out that frame's events at
 * most once. The player copies the slots but only refers to the events, so that vector must
 * outlive it.
 */
#include "replay/ReplayAds.hpp"

#include "platform/core/Engine.hpp"

namespace tb {

ads::TapeEvent toTape(const AdEvent& e) {
    ads::TapeEvent t;
    t.kind = ads::TapeKind(e.kind);
    t.format = ads::AdFormat(e.format);
    t.unit = e.unit;
    t.ordinal = e.ordinal;
    t.creative = e.creative;
    t.code = e.code;
    t.value = e.value;
    t.message = e.message;
    return t;
}

// The tape event knows no frame, so the caller supplies it; toTape drops it again.
AdEvent fromTape(const ads::TapeEvent& t, long long frame) {
    AdEvent e;
    e.frame = frame;
    e.kind = int(t.kind);
    e.format = int(t.format);
    e.unit = t.unit;
    e.ordinal = t.ordinal;
    e.creative = t.creative;
    e.code = t.code;
    e.value = t.value;
    e.message = t.message;
    return e;
}

// ---- recording

std::unique_ptr<AdTapeRecorder> AdTapeRecorder::start(Engine& engine, std::vector<AdSlotState>& slots,
                                                      std::vector<AdEvent>& events) {
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<AdTapeRecorder> r(new AdTapeRecorder(engine, events));
    slots.clear();
    // The slots are noted before attaching, so they show the network as it stood before the first
    // recorded event.
    if (auto* sdk = engine.subsystem<ads::MobileAds>())
        for (const ads::SlotState& s : sdk->slots()) slots.push_back({int(s.format), s.unit, s.loaded, s.creative});
    r->attach();
    return r;
}

AdTapeRecorder::~AdTapeRecorder() { finish(); }

void AdTapeRecorder::attach() {
    // Called again at each frame start until a network exists; after that it does nothing.
    if (sdk_) return;
    sdk_ = engine_.subsystem<ads::MobileAds>();
    if (sdk_) sdk_->recordTo(this);
}

void AdTapeRecorder::frameStarted(long long frame) {
    frame_ = frame;
    attach();
}

void AdTapeRecorder::finish() {
    // Detaches the recorder so the network does not call it once it is gone. A second call, as
    // from the destructor, does nothing.
    if (sdk_) sdk_->recordTo(nullptr);
    sdk_ = nullptr;
}

void AdTapeRecorder::seen(const ads::TapeEvent& event) {
    // Events beyond the first 100,000 are dropped, which bounds the recording's size.
    if (events_.size() < 100'000) events_.push_back(fromTape(event, frame_));
}

// ---- replay

AdTapePlayer::AdTapePlayer(const std::vector<AdSlotState>& slots, const std::vector<AdEvent>& events)
    : slots_(slots), slotTaken_(slots.size(), false), events_(events), taken_(events.size(), false) {}

// Only moves forward, so frames must be set in rising order and events_ must be sorted by frame.
void AdTapePlayer::seek() {
    while (next_ < events_.size() && events_[next_].frame < frame_) ++next_;
}

std::vector<ads::TapeEvent> AdTapePlayer::takeDue() {
    seek();
    std::vector<ads::TapeEvent> out;
    for (size_t i = next_; i < events_.size() && events_[i].frame == frame_; ++i) {
        // Presented events stay untaken here, for takePresented or takeUnasked to claim.
        if (taken_[i] || events_[i].kind == int(ads::TapeKind::Presented)) continue;
        taken_[i] = true;
        out.push_back(toTape(events_[i]));
    }
    return out;
}

std::vector<ads::TapeEvent> AdTapePlayer::takeUnasked() {
    // Whatever takePresented has claimed is marked taken, so only the remaining Presented events
    // of the frame come out.
    seek();
    std::vector<ads::TapeEvent> out;
    for (size_t i = next_; i < events_.size() && events_[i].frame == frame_; ++i) {
        if (taken_[i] || events_[i].kind != int(ads::TapeKind::Presented)) continue;
        taken_[i] = true;
        out.push_back(toTape(events_[i]));
    }
    return out;
}

std::optional<ads::TapeEvent> AdTapePlayer::takePresented(ads::AdFormat format, const std::string& unit, int ordinal) {
    seek();
    for (size_t i = next_; i < events_.size() && events_[i].frame == frame_; ++i) {
        const AdEvent& e = events_[i];
        if (taken_[i] || e.kind != int(ads::TapeKind::Presented) || e.format != int(format) || e.unit != unit ||
            e.ordinal != ordinal)
            continue;
        // Only the first match is claimed; an identical event later in the frame answers the next
        // call.
        taken_[i] = true;
        return toTape(e);
    }
    return std::nullopt;
}

std::optional<int> AdTapePlayer::takeReadyAtStart(ads::AdFormat format, const std::string& unit) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slotTaken_[i] || slots_[i].format != int(format) || slots_[i].unit != unit) continue;
        // Used up even when it was not loaded, so the next request for the same format and unit
        // looks at the next matching slot. Nothing is returned both for a slot that was not ready
        // and for no slot.
        slotTaken_[i] = true;
        if (slots_[i].loaded) return slots_[i].creative;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace tb
