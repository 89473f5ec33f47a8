/*
 * Loads a scenario script into checked lines and runs them a step at a time between engine frames.
 * Loading expands arguments, settles the `if` blocks and lets each command parse its words, so a
 * mistake shows before anything runs. step() then works through the kept lines until one has to
 * wait, one fails or the script ends. Presets wait beside this path: the engine calls back before
 * a scene wakes, and their errors are kept for step() to report.
 */
#include "app/scenario/ScenarioRunner.hpp"

#include "app/scenario/Script.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/SafeFile.hpp"
#include "platform/scene/TypeRegistry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace tb {

using scenario::Command;
using scenario::findCommand;
using scenario::kAnyArgs;
using scenario::Line;
using scenario::Status;
using scenario::Token;
using scenario::tokenize;

// The engine's callback holds `this`, so the runner must stay at its address and the engine must
// outlive it; the destructor takes the callback out again.
ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {
    engine_.beforeSceneWakes = [this](Scene& scene, const std::vector<SceneObject*>& roots) {
        applyPresets(scene, roots);
    };
}

ScenarioRunner::~ScenarioRunner() { engine_.beforeSceneWakes = nullptr; }

// Has to be called before load(), because arguments are put into the lines while they are read.
void ScenarioRunner::setArgument(const std::string& name, const std::string& value) { args_[name] = value; }

bool ScenarioRunner::load(const std::string& path) {
    // A script is a few kilobytes of text; a FIFO, a device or a huge file is refused, never waited
    // on or read into memory.
    constexpr std::size_t kMaxScriptBytes = 4u << 20;
    std::string text, why;
    if (readRegularFile(path, kMaxScriptBytes, text, why) != ReadResult::Ok) {
        error_ = path + ": cannot read the script: " + why;
        finished_ = true;
        return false;
    }
    return loadText(text, path);
}

bool ScenarioRunner::loadText(const std::string& text, const std::string& name) {
    name_ = name;
    lines_.clear();
    std::stringstream ss(text);
    std::string raw;
    int n = 0;
    // Reads `n` and `raw` by reference, so the message names the line being read at that moment.
    // Dropping the lines and setting finished_ leaves step() nothing to run.
    auto bad = [&](const std::string& why) {
        error_ = fmt::format("{}:{}: {}: {}", name_, n, raw, why);
        finished_ = true;
        lines_.clear();
        return false;
    };
    // `if A == B` ... `end` blocks keep or drop their lines as the script loads, by its arguments.
    std::vector<bool> keep;
    // Grows and shrinks together with `keep`; it remembers the line of each open `if` for the
    // error at the end.
    std::vector<int> openedAt;
    while (std::getline(ss, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line;
        line.number = n;
        line.text = raw;
        std::string err;
        std::vector<Token> toks;
        if (!tokenize(raw, args_, toks, err)) return bad(err);
        if (toks.empty()) continue;
        const std::string& word = toks[0].text;
        if (toks[0].fromArgument) return bad("a line's first word is a command, never a script argument");
        if (word == "if" && !toks[0].quoted) {
            // The operator has to be a bare word written in the script, so that an argument's
            // value cannot change which test is made.
            const bool opWord = toks.size() > 2 && !toks[2].quoted && !toks[2].fromArgument;
            if (toks.size() < 4 || !opWord || (toks[2].text != "==" && toks[2].text != "!=" && toks[2].text != "in") ||
                (toks[2].text != "in" && toks.size() != 4))
                return bad("expected if WORD == WORD, if WORD != WORD or if WORD in WORD...");
            bool holds = false;
            if (toks[2].text == "in") {
                // Words are compared as text, so 1 and 1.0 differ.
                for (size_t i = 3; i < toks.size(); ++i) holds |= toks[i].text == toks[1].text;
            } else {
                // For `if a != b` the texts differ and the operator is not "==", so false == false
                // holds and the block is kept.
                holds = (toks[1].text == toks[3].text) == (toks[2].text == "==");
            }
            keep.push_back(holds);
            openedAt.push_back(n);
            continue;
        }
        if (word == "end" && !toks[0].quoted) {
            if (toks.size() != 1) return bad("\"end\" takes no arguments");
            if (keep.empty()) return bad("an \"end\" without its \"if\"");
            keep.pop_back();
            openedAt.pop_back();
            continue;
        }
        line.command = findCommand(word);
        if (!line.command) return bad("unknown command \"" + word + "\"");
        line.args.assign(toks.begin() + 1, toks.end());
        const Command& c = *line.command;
        // Comes before parse(), so a command's parse function can count on having its minimum of
        // arguments.
        if (line.args.size() < c.minArgs || line.args.size() > c.maxArgs) {
            if (c.maxArgs == kAnyArgs) err = fmt::format("\"{}\" needs a condition", c.name);
            else if (c.minArgs == c.maxArgs)
                err = fmt::format("\"{}\" takes {} argument{}", c.name, c.minArgs, c.minArgs == 1 ? "" : "s");
            else err = fmt::format("\"{}\" takes {} to {} arguments", c.name, c.minArgs, c.maxArgs);
            return bad(err);
        }
        // Lines in a dropped block are parsed too, so their mistakes appear whatever the arguments
        // are.
        if (!c.parse(line, err)) return bad(err);
        // A line is kept only if all the blocks around it hold; outside of any block the list is
        // empty and the test is true.
        if (std::all_of(keep.begin(), keep.end(), [](bool k) { return k; })) lines_.push_back(std::move(line));
    }
    if (!keep.empty()) {
        // bad() takes its line number and text from these two, so the error points at the
        // innermost open `if` and not at the end of the script.
        n = openedAt.back();
        raw = "if";
        return bad("this \"if\" has no \"end\"");
    }
    return true;
}

void ScenarioRunner::fail(const Line& line, const std::string& why) {
    error_ = fmt::format("{}:{}: {}: {}", name_, line.number, line.text, why);
    finished_ = true;
    log("Script failed: " + error_);
}

// Returns true when the script wants a frame to pass, false once it has finished or failed. Lines
// that are done follow one another within one call; a waiting line keeps pc_ where it is and is
// run again at the next step.
bool ScenarioRunner::step() {
    if (finished_) return false;
    while (pc_ < lines_.size()) {
        // Asked before each line, since an earlier one may have brought up a scene. The error is
        // reported on the line that made the preset.
        if (presetErrorLine_) {
            fail(*presetErrorLine_, presetError_);
            return false;
        }
        const Line& line = lines_[pc_];
        const Status s = line.command->run(*this, line);
        if (s == Status::Failed) return false;
        if (s == Status::Wait) return true;  // let a frame pass
        ++pc_;
    }
    finished_ = true;
    return false;
}

// A later preset for the same member text replaces the earlier one. Pointers into lines_ are
// stored, so the lines must stay in place while presets are held.
void ScenarioRunner::addPreset(const Line& line) {
    auto& p = presets_;
    p.erase(std::remove_if(p.begin(), p.end(), [&](const Line* o) { return o->member.text == line.member.text; }),
            p.end());
    p.push_back(&line);
}

void ScenarioRunner::applyPresets(Scene&, const std::vector<SceneObject*>& roots) {
    if (presets_.empty()) return;
    // A std::function because the visit calls itself for the children; an object's own components
    // are set before theirs.
    std::function<void(SceneObject*)> visit = [&](SceneObject* o) {
        for (auto& c : o->components())
            for (const Line* p : presets_)
                if (p->member.target.type->isInstance && p->member.target.type->isInstance(c.get())) {
                    std::string err = TypeRegistry::get().setField(*c, p->member.member, p->value);
                    // Only the first error is kept, and the other presets are still applied. The
                    // engine is in the middle of building a scene here, so failing the script is
                    // left to step().
                    if (!err.empty() && !presetErrorLine_) {
                        presetError_ = o->path() + ": " + err;
                        presetErrorLine_ = p;
                    }
                }
        for (Transform* child : o->transform().children()) visit(child->object());
    };
    for (SceneObject* r : roots) visit(r);
}

}  // namespace tb
