#pragma once
// A recorded run of the driving scene: everything the simulation needs to repeat it exactly, and
// the bus's poses for ghosts and for runs that can no longer be repeated.
//
// A run begins when the driving scene is built and ends when the level's complete panel opens
// (or the scene is left). What the engine held at the start (time, preferences, the game's flags,
// the device, the ad network's slots) is kept in RunStart; then every frame's real time step and
// the input the frame read: the whole input state, the scripted drive (the autopilot and `drive`
// write it) and the buttons tapped before the frame (scripts, the autopilot's door buttons).
//
// Frames are kept encoded (FrameWriter, FrameReader): each holds only what changed since the
// frame before, so an idle frame costs a byte and a five-minute run stays well under a megabyte.
#include "platform/core/Math.hpp"
#include "platform/core/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/prefs/PrefStore.hpp"
#include "platform/vehicle/VehicleManager.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tb {

struct RunPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Bit for bit: a repeated run ends exactly where the recorded one did.
    bool sameBits(const RunPose& o) const;
};

// One frame as the engine read it.
struct RunFrame {
    float dt = 0;  // the real time step the host passed
    InputSnapshot input;
    std::optional<ScriptedDrive> drive;
    std::vector<std::string> taps;  // paths of the buttons tapped before the frame, in order
};

// Where the bus was, in game seconds since the run began (10 a second).
struct PoseSample {
    float t = 0;
    RunPose pose;
};

// What the ad network had ready when the run began (one entry per live ad), and what it did in
// the run that the game could see, frame by frame: the network as recorded.
struct AdSlotState {
    int format = 0;  // ads::AdFormat
    std::string unit;
    bool loaded = false;
    int creative = 0;
};
struct AdEvent {
    long long frame = 0;  // index of the run's frame it happened in
    int kind = 0;         // ads::TapeKind
    int format = 0;
    std::string unit;
    int ordinal = 0;  // among the live ads of the same format and unit, oldest first
    int creative = 0;
    int code = 0;
    long long value = 0;
    std::string message;
};

// What the level list shows without reading more of the file.
struct RunHeader {
    std::string gameVersion;
    std::uint64_t contentHash = 0;
    int mode = 0;  // Mode: 0 parking, 1 free, 2 pick and drop
    int level = 0;
    int bus = 0;
    std::uint64_t seed = 0;
    bool finished = false;         // the level was completed
    double completionSeconds = 0;  // game seconds from the start of the run until the clock stopped
    int clockSeconds = 0;          // the level clock as the complete panel showed it
    long long frames = 0;
    bool window = false;     // recorded in the window (variable frame times, ads on screen)
    std::string recordedAt;  // UTC, ISO 8601
};

struct RunStart {
    TimeState time;
    double fixedAccumulator = 0;
    std::vector<std::pair<std::string, PrefStore::Value>> prefs;  // the whole store, by key
    // The game-state flags (Playerprefz).
    bool randomMode = false, gameCompleted = false, passengerPicked = false, nextLevel = false;
    int noPassengers = 0;
    float currentTimeScale = 1.0f;
    int mobileController = 0;
    float touchGas = 0, touchBrake = 0, touchSteer = 0;  // what the on-screen controls held
    // The device the game believed it ran on.
    std::string deviceModel;
    int deviceMemory = -1;
    std::optional<int> apiLevel;
    int reachability = 0;
    std::vector<AdSlotState> adSlots;
    bool adManager = false;              // the ad manager was alive
    std::vector<std::string> keptRoots;  // the objects that live across scene loads, by name
};

struct RunEnd {
    long long frame = -1;  // index of the frame the run ended in
    RunPose pose;          // the bus at the end of that frame
    double gameTime = 0;   // the engine's game time then
    float clock = 0;       // the level clock
};

struct RunRecording {
    RunHeader header;
    RunStart start;
    std::string frameBytes;  // the frames, encoded (FrameWriter)
    std::vector<PoseSample> poses;
    std::vector<double> splits;  // game seconds since the start at each checkpoint, and at the finish
    RunEnd end;
    std::vector<AdEvent> adEvents;
};

// Appends frames to RunRecording::frameBytes, each as its changes from the one before.
class FrameWriter {
public:
    void add(const RunFrame& frame, std::string& out);
    long long count() const { return count_; }

private:
    RunFrame last_;
    std::vector<std::string> keyNames_;
    long long count_ = 0;
    int keyIndex(const std::string& name, bool& isNew);
};

// Reads frames back in order. next() false at the end or on a broken stream (error() says why).
class FrameReader {
public:
    explicit FrameReader(const std::string& bytes) : bytes_(bytes) {}
    bool next(RunFrame& frame);
    const std::string& error() const { return error_; }
    long long read() const { return count_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    RunFrame last_;
    std::vector<std::string> keyNames_;
    long long count_ = 0;
    std::string error_;
};

// Caps on what one frame may hold; a stream beyond them is refused.
struct RunLimits {
    static constexpr size_t kKeysPerFrame = 64;
    static constexpr size_t kKeyNames = 256;
    static constexpr size_t kNameLength = 64;
    static constexpr size_t kTouches = 16;
    static constexpr size_t kAnalog = 16;
    static constexpr size_t kTaps = 16;
    static constexpr size_t kPathLength = 512;
    static constexpr float kMaxFrameSeconds = 10.0f;
    static constexpr float kMaxCoordinate = 1e6f;
};

}  // namespace tb
