#pragma once
// Runs a scenario script line by line against a live engine. The host calls step() before each
// frame; it runs commands until one needs frames to pass.
//
// The whole script is read and checked before anything runs: every command, reference and number
// is parsed (and range-checked) once, so a script never fails half-way for a typo.
#include "platform/core/Value.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tb {

class Engine;
class Component;
class SceneObject;
class Scene;

class ScenarioRunner {
public:
    explicit ScenarioRunner(Engine& engine);
    ~ScenarioRunner();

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

    struct Line;
    struct Condition;
    struct ObjectRef;
    struct TargetRef;
    struct MemberRef;
    struct Command;
    enum class Status { Done, Wait, Failed };

private:
    friend struct ScenarioCommands;
    Status run(const Line& line);
    bool check(const Condition& c, std::string& why);
    bool holds(const Condition& c, std::string& why);
    std::optional<Value> read(const MemberRef& m, std::string& why);
    void fail(const Line& line, const std::string& why);
    SceneObject* resolve(const ObjectRef& ref, std::string& why);
    Component* resolve(const TargetRef& ref, std::string& why);
    void applyPresets(Scene& scene, const std::vector<SceneObject*>& roots);

    Engine& engine_;
    std::string name_;
    std::map<std::string, std::string> args_;
    std::vector<Line> lines_;
    size_t pc_ = 0;
    long long waitFrames_ = 0;    // frames/run
    long long untilFrames_ = -1;  // frames spent in the current `until`
    int sceneCountAtLoad_ = -1;   // `scene` waits for its load
    bool finished_ = false;
    std::string error_;
    std::vector<const Line*> presets_;  // `preset` lines in force, applied as each scene loads
    std::string presetError_;           // a preset that could not be applied, reported next step
    const Line* presetErrorLine_ = nullptr;
};

}  // namespace tb
