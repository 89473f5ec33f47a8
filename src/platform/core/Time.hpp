#pragma once
// Game and real time. Game delta = min(real delta, 1/3 s) x time scale; physics steps are 0.02 s
// of game time. Real time never stops.
namespace tb {

struct TimeState {
    float timeScale = 1.0f;
    float deltaTime = 0;          // game seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;              // game seconds since start
    double unscaledTime = 0;      // real seconds since start
    double fixedTime = 0;         // game time of the last physics step
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int maxStepsPerFrame = 8;
    long long frameCount = 0;
    bool inFixedStep = false;
};

// The game's view of time, as a process-wide facade over the current engine.
struct Time {
    static float timeScale();
    static void setTimeScale(float scale);
    // In a physics step this is the step time, as callers of FixedUpdate expect.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup() { return unscaledTime(); }
    static long long frameCount();
};

}  // namespace tb
