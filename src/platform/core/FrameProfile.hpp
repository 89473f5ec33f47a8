#pragma once
// Where a frame's time goes, phase by phase: filled by the frame loop (and the physics, through
// its subsystem) while an engine has one set (`Engine::setProfile`), read by the benchmarks. Costs
// nothing while none is set.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace tb {

struct FrameProfile {
    enum Phase {
        Script,       // the host's per-frame hook: scenario scripts, the autopilot
        Starts,       // Start of new components
        FixedUpdate,  // FixedUpdate of every component, all steps of the frame
        PhysicsSync,  // the physics world following what the game changed
        PhysicsStep,  // the physics library's own step
        PhysicsWriteBack,
        PhysicsContacts,  // trigger and contact callbacks, the game's handlers included
        Update,
        Queue,     // actions posted to the main thread
        Routines,  // timed sequences and delayed calls
        LateUpdate,
        OnGUI,
        Render,      // the host's drawing
        EndOfFrame,  // destroys, scene loads, the preference save
        kCount
    };
    static const char* name(Phase p);

    std::array<double, kCount> seconds{};
    std::array<std::uint64_t, kCount> calls{};
    std::uint64_t frames = 0;

    void add(Phase p, double s) {
        seconds[p] += s;
        ++calls[p];
    }
    void clear() { *this = FrameProfile(); }
    double total() const;
    // One line per phase that ran: milliseconds in all, per frame, share of the whole.
    std::string table() const;

    // Adds the time from its making to its end to a phase of `profile` (none: does nothing).
    class Scope {
    public:
        Scope(FrameProfile* profile, Phase p) : profile_(profile), phase_(p) {
            if (profile_) start_ = std::chrono::steady_clock::now();
        }
        ~Scope() {
            if (profile_)
                profile_->add(phase_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FrameProfile* profile_;
        Phase phase_;
        std::chrono::steady_clock::time_point start_{};
    };
};

}  // namespace tb
