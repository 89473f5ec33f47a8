#pragma once
// Runs a scenario script line by line against a live engine. The host calls step() before each
// frame; it runs commands until one needs frames to pass.
//
// The whole script is read and checked before anything runs: every command, reference and number
// is parsed (and range-checked) once, so a script never fails half-way for a typo. The language
// itself lives beside this file (Script.hpp and the files it lists).
#include <map>
#include <string>
#include <vector>

namespace tb {

class Engine;
class SceneObject;
class Scene;

namespace scenario {
struct Line;
}

class ScenarioRunner {
public:
    explicit ScenarioRunner(Engine& engine);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Values for ${NAME} in the script (`--script-arg NAME=VALUE`); set them before load().
    void setArgument(const std::string& name, const std::string& value);

    // Reads and checks the whole script; false (with error()) on the first line it cannot read.
    bool load(const std::string& path);
    bool loadText(const std::string& text, const std::string& name = "script");

    // Runs commands until one waits for frames. False when the script is over (passed or failed).
    bool step();
    bool finished() const { return finished_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    int exitCode() const { return failed() ? 1 : 0; }

    // ---- what the commands use while they run

    Engine& engine() { return engine_; }
    // Ends the script with "NAME:LINE: TEXT: why".
    void fail(const scenario::Line& line, const std::string& why);
    // A waiting command's counters, kept between steps.
    struct Waits {
        long long frames = 0;        // frames still to pass (frames, run, screenshot)
        long long untilFrames = -1;  // frames spent in the current `until`
        int scenesAtLoad = -1;       // scenes built when `scene` asked for its load
    };
    Waits& waits() { return waits_; }
    // `preset`: from now on every scene built gets the line's value before it wakes; a later
    // preset of the same member replaces it.
    void addPreset(const scenario::Line& line);

private:
    void applyPresets(Scene& scene, const std::vector<SceneObject*>& roots);

    Engine& engine_;
    std::string name_;
    std::map<std::string, std::string> args_;
    std::vector<scenario::Line> lines_;
    size_t pc_ = 0;
    Waits waits_;
    bool finished_ = false;
    std::string error_;
    std::vector<const scenario::Line*> presets_;  // `preset` lines in force, applied as each scene loads
    std::string presetError_;                     // a preset that could not be applied, reported next step
    const scenario::Line* presetErrorLine_ = nullptr;
};

}  // namespace tb
