#pragma once
// Sound through OpenAL Soft. Every frame the host calls sync(): each voice of each playing
// AudioSource gets an OpenAL source with the voice's gain (volume x one-shot scale, 0 when muted),
// pitch and loop, and the listener gain follows AudioListener's volume and pause. Voices the
// engine no longer has are stopped. Without an audio device the game plays on silently.
namespace tb {

class Engine;

class AudioOutput {
public:
    static void sync(Engine& engine);
    // Stops everything and closes the device (a file-writing device finishes its file).
    static void shutdown();
    // Whether a device is open; false also before the first sync.
    static bool hasDevice();
    // OpenAL sources in use right now (tests).
    static int voiceCount();
};

}  // namespace tb
