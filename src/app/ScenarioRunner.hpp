#pragma once
// Runs a scenario script line by line against a live engine. The host calls step() before each
// frame; it runs commands until one needs frames to pass.
#include "platform/core/Value.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tb {

class Engine;
class Component;
class SceneObject;

class ScenarioRunner {
public:
    explicit ScenarioRunner(Engine& engine);
    ~ScenarioRunner();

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

private:
    bool run(const Line& line);
    bool check(const Condition& c, std::string& why);
    void fail(const Line& line, const std::string& why);
    SceneObject* resolveObject(const std::string& ref, std::string& why);
    Component* resolveTarget(const std::string& ref, std::string& why);

    Engine& engine_;
    std::string name_;
    std::vector<Line> lines_;
    size_t pc_ = 0;
    long long waitFrames_ = 0;     // frames/run
    long long untilFrames_ = -1;   // frames spent in the current `until`
    int sceneCountAtLoad_ = -1;    // `scene` waits for its load
    bool finished_ = false;
    std::string error_;
};

}  // namespace tb
